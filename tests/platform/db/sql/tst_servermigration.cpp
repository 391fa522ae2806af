// Migration of the DBF fixtures (written by another engine) into the server,
// read back: the same rows and values, the same count, and each migrated
// tag's order; qvutil migrate's exit codes.
#include "Database.h"
#include "Field.h"
#include "ServerMigration.h"
#include "ServerTesting.h"
#include "Table.h"

#include <QtTest>
#include <memory>

using namespace db;

namespace {

/// The rows of an open dataset in its current order, each as "field=value|...".
QStringList rowsOf(TTable &t, const QStringList &fields)
{
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList values;
        for (const QString &f : fields) {
            const TField *field = t.FieldByName(f);
            QString v = field->IsNull() ? QStringLiteral("<null>") : field->AsString();
            if (field->DataType() == ftDate && field->IsNull())
                v = QStringLiteral("<null>");
            values << v;
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TstServerMigration : public QObject {
    Q_OBJECT

    QString m_path;
    std::unique_ptr<TDatabase> m_db;

private slots:
    void initTestCase()
    {
        const QString why = servertesting::unavailable();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QString error;
        m_path = servertesting::createDatabase(QStringLiteral("migration"), &error);
        QVERIFY2(!m_path.isEmpty(), qPrintable(error));
        m_db = std::make_unique<TDatabase>();
        servertesting::connect(*m_db, QStringLiteral("MIGRA"), m_path);
    }

    void cleanupTestCase()
    {
        m_db.reset();
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

    void mapIndexKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sql"); // empty: not mapped
        QTest::addColumn<bool>("expression");
        QTest::newRow("field") << "CODIGO" << "\"CODIGO\"" << false;
        QTest::newRow("field, lower case") << "codigo" << "\"CODIGO\"" << false;
        QTest::newRow("fields joined") << "NOME + CODIGO" << "\"NOME\", \"CODIGO\"" << false;
        QTest::newRow("Upper") << "Upper( NOME )" << "UPPER(\"NOME\")" << true;
        QTest::newRow("Str") << "Str( VALOR, 12, 2 ) + CODIGO" << "" << false;
        QTest::newRow("unknown field") << "UPPER(OUTRO)" << "" << false;
        QTest::newRow("injection") << "CODIGO\"); DROP TABLE X; --" << "" << false;
    }
    void mapIndexKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, sql);
        QFETCH(bool, expression);
        bool isExpression = false;
        QString why;
        QCOMPARE(MapIndexKey(key, {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR")}, isExpression, why),
                 sql);
        QCOMPARE(isExpression, expression);
        QCOMPARE(why.isEmpty(), !sql.isEmpty());
    }

    void fixturesReadBackEqual_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("mapped");
        QTest::addColumn<QStringList>("notMapped");
        QTest::addColumn<int>("batch");
        QTest::newRow("FIRMAS") << "firmas/FIRMAS.DAT"
                                << QStringList{"CODIGO_EMP", "NOME_EMP", "FANT_EMP", "CNPJ_EMP", "INSC_EMP", "STATUS_EMP"}
                                << QStringList{"FIRMAS", "NOME"} << QStringList{} << 10;
        QTest::newRow("TIPOS") << "tipos/TIPOS.DBF" << QStringList{}
                               << QStringList{"CODIGO", "DATA", "FIRMAS", "VALOR"} << QStringList{"ATIVOS", "VALCOD"} << 700;
    }
    void fixturesReadBackEqual()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, mapped);
        QFETCH(QStringList, notMapped);
        QFETCH(int, batch);
        QTemporaryDir tmp;
        const QString src = QStringLiteral(QV_FIXTURES_DIR "/xbase/") + file;
        const QFileInfo fi(src);
        for (const QString &f : QDir(fi.absolutePath()).entryList(QDir::Files))
            QVERIFY(QFile::copy(fi.absolutePath() + QLatin1Char('/') + f, tmp.filePath(f)));
        const QString dbf = tmp.filePath(fi.fileName());

        TMigrationOptions options;
        options.replace = true;
        options.batchRows = batch;
        QList<qint64> progress;
        options.progress = [&](qint64 done, qint64) { progress << done; };
        const TMigrationReport report = MigrateTable(dbf, *m_db, QString(), options);
        QVERIFY(progress.size() > 1);
        QCOMPARE(report.copied, report.serverRows);

        TTable local;
        local.SetDatabaseName(tmp.path());
        local.SetTableName(fi.fileName());
        local.Open();
        if (fields.isEmpty())
            fields = local.GetFieldNames();
        const QStringList natural = rowsOf(local, fields);
        QCOMPARE(report.copied, qint64(natural.size()));

        TTable server;
        server.SetDatabaseName(QStringLiteral("MIGRA"));
        server.SetTableName(fi.fileName());
        server.Open();
        QCOMPARE(server.RecordCount(), natural.size());
        // Without an index, the rows come in record order (QV_RECNO).
        QCOMPARE(rowsOf(server, fields), natural);
        QStringList serverTags = server.GetIndexNames();
        serverTags.sort();
        QCOMPARE(serverTags, mapped);
        QStringList reported;
        for (const QString &n : report.notMapped)
            reported << n.section(QLatin1Char(':'), 0, 0);
        QCOMPARE(reported, notMapped);

        for (const QString &tag : mapped) {
            local.SetIndexName(tag);
            server.SetIndexName(tag);
            const QStringList want = rowsOf(local, fields);
            const QStringList got = rowsOf(server, fields);
            QCOMPARE(got.size(), want.size());
            if (got != want) {
                // Text keys order by code point on the server and by the code
                // page's collation in the DBF: they differ only where accented
                // letters meet.
                int firstDiff = 0;
                while (got[firstDiff] == want[firstDiff])
                    ++firstDiff;
                const QString a = got[firstDiff], b = want[firstDiff];
                bool accented = false;
                for (const QChar c : a + b)
                    accented = accented || c.unicode() > 127;
                QVERIFY2(accented, qPrintable(QStringLiteral("tag %1 row %2: %3 / %4").arg(tag).arg(firstDiff).arg(a, b)));
                qInfo("tag %s: the server's order differs from the DBF's from row %d on, where accented letters meet",
                      qPrintable(tag), firstDiff);
                QStringList g = got, w = want;
                g.sort();
                w.sort();
                QCOMPARE(g, w);
            }
        }
    }

    void existingTableIsKept()
    {
        const QString dbf = QStringLiteral(QV_FIXTURES_DIR "/xbase/firmas/FIRMAS.DAT");
        TMigrationOptions options;
        options.replace = true;
        MigrateTable(dbf, *m_db, QStringLiteral("KEEP"), options);
        options.replace = false;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, MigrateTable(dbf, *m_db, QStringLiteral("KEEP"), options));
        TTable t;
        t.SetDatabaseName(QStringLiteral("MIGRA"));
        t.SetTableName(QStringLiteral("KEEP"));
        t.Open();
        QCOMPARE(t.RecordCount(), 37);
        // New rows get numbers after the copied records.
        t.Append();
        t.FieldByName(QStringLiteral("CODIGO_EMP"))->SetAsString(QStringLiteral("999"));
        t.Post();
        QVERIFY(t.FieldByName(QStringLiteral("QV_RECNO"))->AsInteger() > 40);
        options.keyFields = QStringLiteral("NAO_EXISTE");
        options.replace = true;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, MigrateTable(dbf, *m_db, QStringLiteral("KEEP2"), options));
    }

    void qvutilExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::newRow("copied with a key") << QStringList{"--table", "FIRMAS_QV", "--key", "CODIGO_EMP", "--replace"} << 0
                                           << "FIRMAS_QV: 37 rows copied, 37 on the server (3 deleted records left out)";
        QTest::newRow("exists") << QStringList{"--table", "FIRMAS_QV"} << 1 << "";
        QTest::newRow("password on the command line") << QStringList{"--password", "x"} << 2 << "";
        QTest::newRow("missing table file") << QStringList{"@missing"} << 2 << "";
    }
    void qvutilExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QString table = QStringLiteral(QV_FIXTURES_DIR "/xbase/firmas/FIRMAS.DAT");
        if (args.contains(QStringLiteral("@missing"))) {
            args.removeAll(QStringLiteral("@missing"));
            table = QStringLiteral("/nao/existe.dbf");
        }
        QProcess p;
        p.start(QStringLiteral(QV_QVUTIL), QStringList{QStringLiteral("migrate"), table,
                                                      QStringLiteral("127.0.0.1/%1:%2")
                                                          .arg(servertesting::port(), m_path)}
                                              + args);
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == exitCode, qPrintable(out + err));
        QVERIFY2(out.contains(stdoutHas), qPrintable(out));
        QVERIFY(!err.contains(QStringLiteral("[#"))); // no progress bar without a terminal
    }
};

QTEST_MAIN(TstServerMigration)
#include "tst_servermigration.moc"
