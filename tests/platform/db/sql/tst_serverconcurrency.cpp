// Eight client processes edit a hot set of ten companies through TTable on
// the server at once: no edit is lost, and every clash is reported to the
// client that lost it (which reads the row again and edits once more).
// QV_SERVER_EDITS sets the edits per client (default 60; 500 for the full run).
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "ServerTesting.h"
#include "Table.h"
#include "sql/ServerConnection_p.h"

#include <QtTest>
#include <cstdio>
#include <memory>

using namespace db;

namespace {

constexpr int kClients = 8;
constexpr int kCompanies = 10;

int editsPerClient()
{
    const int n = qEnvironmentVariableIntValue("QV_SERVER_EDITS");
    return n > 0 ? n : 60;
}

// One client: `edits` edits, each retried after a reported clash until it goes through.
int runClient(const QString &path, int id, int edits)
{
    try {
        TDatabase database;
        servertesting::connect(database, QStringLiteral("HOT"), path);
        TTable t;
        t.SetDatabaseName(QStringLiteral("HOT"));
        t.SetTableName(QStringLiteral("EMPRESAS"));
        t.Open();
        int conflicts = 0;
        for (int i = 0; i < edits; ++i) {
            const QString code = QStringLiteral("%1").arg((i * 7 + id) % kCompanies + 1, 3, 10, QLatin1Char('0'));
            for (;;) {
                if (!t.Locate(QStringLiteral("CODIGO_EMP"), code)) {
                    std::fprintf(stderr, "company %s not found\n", qPrintable(code));
                    return 3;
                }
                t.Edit();
                TField *n = t.FieldByName(QStringLiteral("EDICOES"));
                n->SetAsInteger(n->AsInteger() + 1);
                t.FieldByName(QStringLiteral("ULTIMO"))->SetAsString(QStringLiteral("c%1 e%2").arg(id).arg(i));
                try {
                    t.Post();
                    break;
                } catch (const sql::EUpdateConflict &e) {
                    if (e.Message() != sql::ChangedByOtherMessage() && e.Message() != sql::UpdateConflictMessage()) {
                        std::fprintf(stderr, "unexpected message: %s\n", e.Message().toUtf8().constData());
                        return 4;
                    }
                    ++conflicts;
                    t.Cancel();
                }
            }
        }
        std::printf("done %d conflicts %d\n", edits, conflicts);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "client %d: %s\n", id, e.what());
        return 2;
    }
}

} // namespace

class TstServerConcurrency : public QObject {
    Q_OBJECT

    QString m_path;

private slots:
    void initTestCase()
    {
        const QString why = servertesting::unavailable();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QString error;
        m_path = servertesting::createDatabase(QStringLiteral("concurrency"), &error);
        QVERIFY2(!m_path.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

    void eightClientsLoseNoEdit()
    {
        {
            TDatabase database;
            servertesting::connect(database, QStringLiteral("SETUP"), m_path);
            TQuery q;
            q.SetDatabaseName(QStringLiteral("SETUP"));
            q.SetSQLLines({QStringLiteral("CREATE TABLE EMPRESAS (CODIGO_EMP VARCHAR(3) NOT NULL PRIMARY KEY, "
                                          "NOME_EMP VARCHAR(50), EDICOES INTEGER DEFAULT 0 NOT NULL, ULTIMO VARCHAR(20))")});
            q.ExecSQL();
            q.SetSQLLines({QStringLiteral("INSERT INTO EMPRESAS (CODIGO_EMP, NOME_EMP, EDICOES) VALUES (:c, :n, 0)")});
            for (int i = 1; i <= kCompanies; ++i) {
                q.SetParamValue(QStringLiteral("c"), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
                q.SetParamValue(QStringLiteral("n"), QStringLiteral("EMPRESA %1").arg(i));
                q.ExecSQL();
            }
        }
        const int edits = editsPerClient();
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> clients;
        for (int id = 0; id < kClients; ++id) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--cliente"), m_path, QString::number(id), QString::number(edits)});
            clients.push_back(std::move(p));
        }
        int conflicts = 0;
        for (auto &p : clients) {
            QVERIFY(p->waitForFinished(600000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + QString::fromUtf8(p->readAllStandardError())));
            const QStringList words = out.split(QLatin1Char(' '));
            QCOMPARE(words.value(1).toInt(), edits);
            conflicts += words.value(3).toInt();
        }
        const qint64 ms = clock.elapsed();

        TDatabase database;
        servertesting::connect(database, QStringLiteral("CHECK"), m_path);
        TQuery q;
        q.SetDatabaseName(QStringLiteral("CHECK"));
        q.SetSQLLines({QStringLiteral("SELECT SUM(EDICOES), COUNT(*) FROM EMPRESAS")});
        q.Open();
        QCOMPARE(q.Fields(0)->AsInteger(), kClients * edits);
        QCOMPARE(q.Fields(1)->AsInteger(), kCompanies);
        qInfo("%d clients x %d edits on %d companies: %lld ms, %d clashes reported and edited again", kClients, edits,
              kCompanies, ms, conflicts);
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--cliente") == 0) {
        QCoreApplication app(argc, argv);
        return runClient(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TstServerConcurrency t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_serverconcurrency.moc"
