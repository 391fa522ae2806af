// TDatabase, TTable and TQuery over a real Firebird server (the private one
// of the test run): reading and writing by the primary key, index order and
// searches, named parameters, transactions, and two users changing one row.
#include "Database.h"
#include "DateTime.h"
#include "Field.h"
#include "Query.h"
#include "Table.h"
#include "ServerTesting.h"
#include "sql/ServerConnection_p.h"

#include <QtTest>
#include <memory>

using namespace db;

namespace {

const QString kSchema = QStringLiteral(
    "CREATE TABLE CLIENTES (CODIGO VARCHAR(3) NOT NULL PRIMARY KEY, NOME VARCHAR(50), SIGLA CHAR(5), "
    "VALOR NUMERIC(12,2), DATA DATE, ATIVO BOOLEAN, OBS BLOB SUB_TYPE TEXT)");

void exec(const QString &database, const QString &sqlText, const QVariantMap &params = {})
{
    TQuery q;
    q.SetDatabaseName(database);
    q.SetSQLLines({sqlText});
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParamValue(it.key(), it.value());
    q.ExecSQL();
}

QStringList column(const QString &database, const QString &sqlText, const QVariantMap &params = {})
{
    TQuery q;
    q.SetDatabaseName(database);
    q.SetSQLLines({sqlText});
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParamValue(it.key(), it.value());
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0)->AsString();
    return out;
}

} // namespace

class TstServerTable : public QObject {
    Q_OBJECT

    QString m_path;
    std::unique_ptr<TDatabase> m_db;  // "SRV"
    std::unique_ptr<TDatabase> m_db2; // "SRV2": another user

    void resetRows()
    {
        exec(QStringLiteral("SRV"), QStringLiteral("DELETE FROM CLIENTES"));
        const QList<QStringList> rows = {{"001", "mercado são joão", "SJ"}, {"002", "Armazém Ávila", "AV"},
                                         {"003", "casa bela", "CB"}, {"004", "Zebra Ltda", "ZB"},
                                         {"005", "campo verde", "CV"}};
        for (const QStringList &r : rows)
            exec(QStringLiteral("SRV"),
                 QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOME, SIGLA, VALOR) VALUES (:c, :n, :s, :v)"),
                 {{"c", r[0]}, {"n", r[1]}, {"s", r[2]}, {"v", r[0].toInt() * 10.5}});
    }

    std::unique_ptr<TTable> table(const QString &database = QStringLiteral("SRV"))
    {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(database);
        t->SetTableName(QStringLiteral("clientes.dat"));
        return t;
    }

private slots:
    void initTestCase()
    {
        const QString why = servertesting::unavailable();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QString error;
        m_path = servertesting::createDatabase(QStringLiteral("servertable"), &error);
        QVERIFY2(!m_path.isEmpty(), qPrintable(error));
        m_db = std::make_unique<TDatabase>();
        servertesting::connect(*m_db, QStringLiteral("SRV"), m_path);
        m_db2 = std::make_unique<TDatabase>();
        servertesting::connect(*m_db2, QStringLiteral("SRV2"), m_path);
        exec(QStringLiteral("SRV"), kSchema);
        exec(QStringLiteral("SRV"), QStringLiteral("CREATE INDEX CLIENTES_NOME ON CLIENTES COMPUTED BY (UPPER(NOME))"));
        exec(QStringLiteral("SRV"), QStringLiteral("CREATE DESCENDING INDEX CLIENTES_VALOR ON CLIENTES (VALOR)"));
    }

    void cleanupTestCase()
    {
        m_db.reset();
        m_db2.reset();
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

    void init() { resetRows(); }

    void driverNames_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("server");
        QTest::newRow("INTRBASE") << "INTRBASE" << true;
        QTest::newRow("alias FIREBIRD") << "FIREBIRD" << true;
        QTest::newRow("alias QIBASE, lower case") << "qibase" << true;
        QTest::newRow("desktop") << "STANDARD" << false;
        QTest::newRow("none") << "" << false;
    }
    void driverNames()
    {
        QFETCH(QString, driver);
        QFETCH(bool, server);
        TDatabase d;
        d.SetDriverName(driver);
        QCOMPARE(d.IsServer(), server);
    }

    void connectionErrorsShowNoPassword()
    {
        TDatabase d;
        d.SetDatabaseName(QStringLiteral("ERRADO"));
        d.SetDriverName(QStringLiteral("INTRBASE"));
        const QString secret = QStringLiteral("senha-errada-123");
        d.Params().Clear();
        d.Params().Add(QStringLiteral("SERVER NAME=127.0.0.1/%1:%2")
                           .arg(sql::EnvironmentServer().section(QLatin1Char('/'), 1), m_path));
        d.Params().Add(QStringLiteral("PASSWORD=") + secret);
        try {
            d.Open();
            QFAIL("connected with a wrong password");
        } catch (const EDatabaseError &e) {
            QVERIFY2(!e.Message().contains(secret), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QStringLiteral("Cannot connect")), qPrintable(e.Message()));
        }
        QVERIFY(!d.Connected());
        // No password anywhere: refused before connecting.
        const QByteArray savedRoot = qgetenv("QVUTEIS_FB_ROOT");
        qunsetenv("QVUTEIS_FB_ROOT");
        TDatabase none;
        none.SetDatabaseName(QStringLiteral("SEMSENHA"));
        none.SetDriverName(QStringLiteral("FIREBIRD"));
        none.Params().Add(QStringLiteral("SERVER NAME=127.0.0.1:") + m_path);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, none.Open());
        qputenv("QVUTEIS_FB_ROOT", savedRoot);
    }

    void identifiersAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "FIRMAS" << true;
        QTest::newRow("accented") << "EMPRESAS_SÃO" << true;
        QTest::newRow("quote") << "X\" ; DROP TABLE CLIENTES; --" << false;
        QTest::newRow("control character") << "A\nB" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too long") << QString(64, QLatin1Char('A')) << false;
    }
    void identifiersAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        if (ok) {
            QCOMPARE(sql::QuoteIdentifier(name), QLatin1Char('"') + name + QLatin1Char('"'));
            return;
        }
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, sql::QuoteIdentifier(name));
        auto t = table();
        t->SetTableName(name);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->Open());
        QCOMPARE(column(QStringLiteral("SRV"), QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringList{"5"});
    }

    void parametersAreValues()
    {
        const QString evil = QStringLiteral("x'); DELETE FROM CLIENTES; --");
        exec(QStringLiteral("SRV"), QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOME) VALUES (:c, :n)"),
             {{"c", "009"}, {"n", evil}});
        QCOMPARE(column(QStringLiteral("SRV"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE CODIGO = :c"), {{"c", "009"}}),
                 QStringList{evil});
        QCOMPARE(column(QStringLiteral("SRV"), QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringList{"6"});
        // A value that looks like SQL finds nothing, and changes nothing.
        QCOMPARE(column(QStringLiteral("SRV"), QStringLiteral("SELECT CODIGO FROM CLIENTES WHERE CODIGO = :c"),
                        {{"c", "001' OR '1'='1"}}),
                 QStringList{});
    }

    void appendEditDeleteReadBack()
    {
        auto t = table();
        t->Open();
        QCOMPARE(t->FieldCount(), 7);
        QCOMPARE(t->FieldByName(QStringLiteral("nome"))->DataType(), ftString);
        QCOMPARE(t->FieldByName(QStringLiteral("OBS"))->DataType(), ftMemo);
        t->Append();
        t->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("010"));
        t->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Pão & Cia Ação"));
        t->FieldByName(QStringLiteral("SIGLA"))->SetAsString(QStringLiteral("PC"));
        t->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(1234.5);
        t->FieldByName(QStringLiteral("DATA"))->SetAsDateTime(rtl::EncodeDate(2012, 3, 5));
        t->FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(true);
        t->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("linha 1\nlinha 2 ç"));
        t->Post();
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("010"));
        t->Close();

        // Read back through plain SQL, not through the table.
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT NOME || '|' || SIGLA || '|' || VALOR || '|' || DATA || '|' || "
                                                                "ATIVO || '|' || CAST(OBS AS VARCHAR(100)) FROM CLIENTES WHERE CODIGO = '010'")),
                 QStringList{QStringLiteral("Pão & Cia Ação|PC   |1234.50|2012-03-05|TRUE|linha 1\nlinha 2 ç")});

        t->Open();
        QVERIFY(t->Locate(QStringLiteral("CODIGO"), QStringLiteral("010")));
        // CHAR(5) comes back without its padding.
        QCOMPARE(t->FieldByName(QStringLiteral("SIGLA"))->AsString(), QStringLiteral("PC"));
        QCOMPARE(t->FieldByName(QStringLiteral("DATA"))->AsDateTime(), rtl::EncodeDate(2012, 3, 5));
        QCOMPARE(t->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 1234.5);
        QVERIFY(t->FieldByName(QStringLiteral("ATIVO"))->AsBoolean());
        t->Edit();
        t->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("PÃO NOVO"));
        t->FieldByName(QStringLiteral("DATA"))->Clear();
        t->Post();
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE CODIGO = '010' AND DATA IS NULL")),
                 QStringList{QStringLiteral("PÃO NOVO")});
        t->Delete();
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CODIGO = '010'")),
                 QStringList{"0"});
        QCOMPARE(t->RecordCount(), 5);
    }

    void indexOrderAndSearches()
    {
        auto t = table();
        t->SetIndexName(QStringLiteral("NOME"));
        t->Open();
        QStringList order;
        for (t->First(); !t->Eof(); t->Next())
            order << t->FieldByName(QStringLiteral("CODIGO"))->AsString();
        // UPPER(NOME), accented letters in capitals too.
        QCOMPARE(order, (QStringList{"002", "005", "003", "001", "004"}));
        QCOMPARE(t->GetIndexNames(), (QStringList{"NOME", "VALOR"}));

        QVERIFY(t->FindKey({QStringLiteral("mercado SÃO joão")}));
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("001"));
        QVERIFY(t->FindKey({QStringLiteral("zebra ltda")}));
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("004"));
        QVERIFY(!t->FindKey({QStringLiteral("NINGUÉM")}));
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("004"));
        QVERIFY(t->Seek(QStringLiteral("CA")));
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("005"));
        QVERIFY(t->Seek(QStringLiteral("CAS")));
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("003"));
        QVERIFY(!t->Seek(QStringLiteral("CAT")));
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("003"));
        t->FindNearest({QStringLiteral("D")});
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("001"));
        t->FindNearest({QStringLiteral("ZZ")});
        QVERIFY(t->Eof());

        t->SetIndexName(QStringLiteral("VALOR"));
        QStringList desc;
        for (t->First(); !t->Eof(); t->Next())
            desc << t->FieldByName(QStringLiteral("CODIGO"))->AsString();
        QCOMPARE(desc, (QStringList{"005", "004", "003", "002", "001"}));
        QVERIFY(t->FindKey({31.5}));
        QCOMPARE(t->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("003"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->SetIndexName(QStringLiteral("NAOEXISTE")));
    }

    void transactions()
    {
        auto t = table();
        t->Open();
        m_db->StartTransaction();
        t->Append();
        t->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("020"));
        t->Post();
        m_db->Rollback();
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CODIGO = '020'")),
                 QStringList{"0"});
        m_db->StartTransaction();
        t->Append();
        t->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("021"));
        t->Post();
        m_db->Commit();
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CODIGO = '021'")),
                 QStringList{"1"});
        // A failing statement in ExecSQL is an error, not a silent success.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, exec(QStringLiteral("SRV"), QStringLiteral("INSERT INTO CLIENTES (CODIGO) VALUES ('001')")));
        TDatabase desktop;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, desktop.StartTransaction());
    }

    void fileOperationsAreRefused()
    {
        auto t = table();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->CreateTable());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->DeleteTable());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->UpdateDefs());
        t->Open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->SetFilter(QStringLiteral("CODIGO = '001'")));
        QCOMPARE(column(QStringLiteral("SRV"), QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringList{"5"});
        // OnFilterRecord does filter.
        t->OnFilterRecord = [](TDataSet *ds, bool &accept) {
            accept = ds->FieldByName(QStringLiteral("CODIGO"))->AsString() > QLatin1String("003");
        };
        t->SetFiltered(true);
        QStringList codes;
        for (t->First(); !t->Eof(); t->Next())
            codes << t->FieldByName(QStringLiteral("CODIGO"))->AsString();
        QCOMPARE(codes, (QStringList{"004", "005"}));
        QCOMPARE(t->RecordCount(), 2);
    }

    void rowChangedByAnotherUserIsRefused_data()
    {
        QTest::addColumn<bool>("otherDeletes");
        QTest::newRow("changed") << false;
        QTest::newRow("deleted") << true;
    }
    void rowChangedByAnotherUserIsRefused()
    {
        QFETCH(bool, otherDeletes);
        auto mine = table();
        mine->Open();
        QVERIFY(mine->Locate(QStringLiteral("CODIGO"), QStringLiteral("003")));
        mine->Edit();
        mine->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("MINHA ALTERAÇÃO"));

        auto other = table(QStringLiteral("SRV2"));
        other->Open();
        QVERIFY(other->Locate(QStringLiteral("CODIGO"), QStringLiteral("003")));
        if (otherDeletes) {
            other->Delete();
        } else {
            other->Edit();
            other->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("DO OUTRO"));
            other->Post();
        }
        try {
            mine->Post();
            QFAIL("a row changed by another user was overwritten");
        } catch (const sql::EUpdateConflict &e) {
            QCOMPARE(e.Message(), otherDeletes ? sql::DeletedByOtherMessage() : sql::ChangedByOtherMessage());
        }
        QCOMPARE(mine->State(), dsEdit);
        mine->Cancel();
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE CODIGO = '003'")),
                 otherDeletes ? QStringList{} : QStringList{QStringLiteral("DO OUTRO")});
        if (otherDeletes)
            return;
        // Read again, the change goes through.
        mine->Edit();
        QCOMPARE(mine->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("DO OUTRO"));
        mine->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("MINHA ALTERAÇÃO"));
        mine->Post();
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE CODIGO = '003'")),
                 QStringList{QStringLiteral("MINHA ALTERAÇÃO")});
    }

    void deleteOfAChangedRowIsRefused()
    {
        auto mine = table();
        mine->Open();
        QVERIFY(mine->Locate(QStringLiteral("CODIGO"), QStringLiteral("002")));
        exec(QStringLiteral("SRV2"), QStringLiteral("UPDATE CLIENTES SET NOME = 'OUTRO' WHERE CODIGO = '002'"));
        QVERIFY_THROWS_EXCEPTION(sql::EUpdateConflict, mine->Delete());
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE CODIGO = '002'")),
                 QStringList{"OUTRO"});
    }

    void updateConflictIsRolledBackAndReported()
    {
        // My transaction reads first; another user changes and commits; my
        // update then meets the server's update conflict.
        auto mine = table();
        mine->Open();
        m_db->StartTransaction();
        QVERIFY(mine->Locate(QStringLiteral("CODIGO"), QStringLiteral("004")));
        mine->Edit();
        exec(QStringLiteral("SRV2"), QStringLiteral("UPDATE CLIENTES SET NOME = 'COMMITTED' WHERE CODIGO = '004'"));
        mine->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("LOST?"));
        try {
            mine->Post();
            QFAIL("no conflict");
        } catch (const sql::EUpdateConflict &e) {
            QCOMPARE(e.Message(), sql::UpdateConflictMessage());
        }
        QVERIFY(!m_db->InTransaction());
        mine->Cancel();
        QCOMPARE(column(QStringLiteral("SRV2"), QStringLiteral("SELECT NOME FROM CLIENTES WHERE CODIGO = '004'")),
                 QStringList{"COMMITTED"});
    }
};

QTEST_MAIN(TstServerTable)
#include "tst_servertable.moc"
