// The local connection and the table component over a FIRMAS.DAT written
// by another engine: opening through the connection path, the tag, OEM
// text, fields as text and integer, and the errors of what is not served.
#include "AdsTable.h"
#include "DataSource.h"
#include "Field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace db;

// Each test slot gets its own writable copy of the FIRMAS fixture, so the tests that append or
// reconnect never touch the shared files or each other.
class TstAdsTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Per-test folder inside m_tmp; init gives it a new value before every test slot.
    QString m_dir;

private slots:
    void init()
    {
        // A random suffix gives each test its own subfolder, so the row that writesOemText appends
        // cannot change what the other tests read.
        m_dir = m_tmp.path() + QStringLiteral("/d") + QString::number(QRandomGenerator::global()->generate());
        QDir().mkpath(m_dir);
        // The table and its index are copied together; the tag lookup in
        // readsThroughTheConnectionInTagOrder and the missing-tag error case both depend on the
        // index file.
        for (const QString &f : {QStringLiteral("FIRMAS.DAT"), QStringLiteral("FIRMAS.cdx")}) {
            QVERIFY(QFile::copy(QStringLiteral(QV_FIXTURES_DIR "/xbase/firmas/") + f, m_dir + QLatin1Char('/') + f));
            // Owner read and write are set on the copy so the table can be opened for writing even
            // when the fixture files are read-only.
            QFile(m_dir + QLatin1Char('/') + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    void readsThroughTheConnectionInTagOrder()
    {
        TAdsConnection cn;
        cn.SetConnectPath(m_dir + QStringLiteral("\\")); // written the DOS way, with a trailing separator
        TAdsTable t;
        t.SetAdsConnection(&cn);
        t.SetTableName(QStringLiteral("FIRMAS.DAT"));
        t.SetIndexName(QStringLiteral("FIRMAS"));
        // Open connects the connection itself, which the next check proves.
        t.Open();
        QVERIFY(cn.IsConnected());
        QStringList codes;
        // Reading CODIGO_EMP through the FIRMAS tag must give the codes already in sorted order,
        // so comparing with a sorted copy proves the tag is used.
        for (t.First(); !t.Eof(); t.Next())
            codes << t.FieldByName(QStringLiteral("CODIGO_EMP"))->AsString();
        QVERIFY(codes.size() > 10);
        QStringList sorted = codes;
        sorted.sort();
        QCOMPARE(codes, sorted);
        QVERIFY(t.Locate(QStringLiteral("codigo_emp"), QStringLiteral("066")));
        // The same text field also reads as an integer: "066" gives 66.
        QCOMPARE(t.FieldByName(QStringLiteral("codigo_emp"))->AsInteger(), 66);
        // NOME_EMP is stored as OEM text and must come back decoded to Unicode.
        QCOMPARE(t.FieldByName(QStringLiteral("nome_emp"))->AsString(), QStringLiteral("SãO JOÃO PAPELARIA 5"));
        QVERIFY(!t.Locate(QStringLiteral("codigo_emp"), QStringLiteral("66"))); // exact match only
        cn.Disconnect();
        QVERIFY(!t.Active()); // disconnecting closes the tables
    }

    void changingThePathClosesTables()
    {
        TAdsConnection cn;
        cn.SetConnectPath(m_dir);
        TAdsTable t;
        t.SetAdsConnection(&cn);
        t.SetTableName(QStringLiteral("FIRMAS.DAT"));
        t.Open();
        // Pointing the connection at another folder closes its open tables and drops the
        // connection.
        cn.SetConnectPath(m_tmp.path());
        QVERIFY(!t.Active());
        QVERIFY(!cn.IsConnected());
    }

    void writesOemText()
    {
        TAdsConnection cn;
        cn.SetConnectPath(m_dir);
        TAdsTable t;
        t.SetAdsConnection(&cn);
        t.SetTableName(QStringLiteral("FIRMAS.DAT"));
        t.Open();
        // Append followed by Post writes a new row; Close then lets the raw file be read back.
        t.Append();
        t.FieldByName(QStringLiteral("codigo_emp"))->SetAsString(QStringLiteral("900"));
        t.FieldByName(QStringLiteral("nome_emp"))->SetAsString(QStringLiteral("AÇÃO ÓTICA"));
        t.Post();
        t.Close();
        QFile f(m_dir + QStringLiteral("/FIRMAS.DAT"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Ç, Ã and Ó in code page 850.
        QVERIFY(f.readAll().contains(QByteArray("A\x80\xC7O \xE0TICA")));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("what");
        // Each row names one condition under which Open must throw EDatabaseError and leave the
        // table closed.
        QTest::newRow("missing folder") << "folder";
        QTest::newRow("no path") << "path";
        QTest::newRow("remote server only") << "server";
        QTest::newRow("ANSI characters") << "ansi";
        QTest::newRow("NTX table") << "ntx";
        QTest::newRow("missing table") << "table";
        QTest::newRow("missing tag") << "tag";
    }
    void errors()
    {
        QFETCH(QString, what);
        TAdsConnection cn;
        // "folder" names a subfolder that does not exist, "path" leaves the path empty, and every
        // other case uses the working copy.
        cn.SetConnectPath(what == QLatin1String("folder") ? m_dir + QStringLiteral("/nada")
                          : what == QLatin1String("path") ? QString()
                                                          : m_dir);
        if (what == QLatin1String("server"))
            cn.SetAdsServerTypes(TAdsConnection::stADS_REMOTE);
        TAdsTable t;
        t.SetAdsConnection(&cn);
        t.SetTableName(what == QLatin1String("table") ? QStringLiteral("OUTRA.DAT") : QStringLiteral("FIRMAS.DAT"));
        if (what == QLatin1String("ansi"))
            t.SetAdsCharType(TAdsTable::ANSI);
        if (what == QLatin1String("ntx"))
            t.SetAdsTableType(TAdsTable::ttAdsNTX);
        if (what == QLatin1String("tag"))
            t.SetIndexName(QStringLiteral("NAOHA"));
        // Every case fails at Open, not earlier at the setters.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Open());
        QVERIFY(!t.Active());
    }

    void dataSourceWithoutAutoEditLeavesBrowsing()
    {
        TAdsConnection cn;
        cn.SetConnectPath(m_dir);
        TAdsTable t;
        t.SetAdsConnection(&cn);
        t.SetTableName(QStringLiteral("FIRMAS.DAT"));
        TDataSource ds;
        ds.SetDataSet(&t);
        // With AutoEdit off, an Edit request from the data source must not put the dataset into
        // edit state.
        ds.SetAutoEdit(false);
        t.Open();
        ds.Edit();
        QCOMPARE(t.State(), dsBrowse);
    }

    void freeingTheConnectionDetachesTables()
    {
        // The connection is created on the heap so it can be freed while the table is still open.
        auto *cn = new TAdsConnection;
        cn->SetConnectPath(m_dir);
        TAdsTable t;
        t.SetAdsConnection(cn);
        t.SetTableName(QStringLiteral("FIRMAS.DAT"));
        t.Open();
        delete cn;
        QVERIFY(!t.Active());
        // Freeing the connection also clears the table's pointer to it, so the table is not left
        // holding a freed object.
        QCOMPARE(t.AdsConnection(), nullptr);
    }
};

QTEST_MAIN(TstAdsTable)
#include "tst_adstable.moc"
