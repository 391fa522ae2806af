// Database environment routines: parameters, session folders, closing datasets.
#include "qFuncoes.h"

#include "Component.h"
#include "Database.h"
#include "Exceptions.h"
#include "Query.h"
#include "Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qFuncoes;

namespace {

// A small table to open in the tests.
void makeTable(const QString &dir, const QString &name)
{
    QVERIFY(CriaArquivo(dir, name + QStringLiteral(".DBF"),
                        {QStringLiteral("CODIGO"), QStringLiteral("C"), QStringLiteral("3"), QString()}, {}));
}

} // namespace

class TestFuncoesDatabase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void init()
    {
        db::Session()->SetPrivateDir(QString());
        qunsetenv("QVUTEIS_DB_PASSWORD");
    }

    void iniciaAmbiente()
    {
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("c/DADOS")));
        qputenv("QVUTEIS_DRIVE_C", QFile::encodeName(m_root.filePath(QStringLiteral("c"))));
        db::TDatabase banco;
        banco.SetDatabaseName(QStringLiteral("SISTEMA"));
        QString caminho = QStringLiteral("\\DADOS");
        IniciaAmbiente(QStringLiteral("C"), caminho, m_root.path(), &banco, QString(), nullptr);
        QCOMPARE(caminho, QStringLiteral("C:\\DADOS"));
        QCOMPARE(banco.Params().Lines(), (QStringList{QStringLiteral("PATH=C:\\DADOS"),
                                                      QStringLiteral("DEFAULT DRIVER=PARADOX"),
                                                      QStringLiteral("PASSWORD=Zq")}));
        QVERIFY(banco.Connected());
        QCOMPARE(QDir(banco.Directory()).canonicalPath(), QDir(m_root.filePath(QStringLiteral("c/DADOS"))).canonicalPath());
        QCOMPARE(db::Session()->PrivateDir(), m_root.path());
        QCOMPARE(db::Session()->NetFileDir(), QString());
        banco.SetConnected(false);
        qunsetenv("QVUTEIS_DRIVE_C");
    }

    void inicializaTwiceReplacesParams()
    {
        const QString dados = m_root.filePath(QStringLiteral("dados"));
        const QString priv = m_root.filePath(QStringLiteral("priv"));
        QVERIFY(QDir().mkpath(dados));
        db::TDatabase banco;
        banco.SetDatabaseName(QStringLiteral("DADOS"));
        banco.Params().Add(QStringLiteral("OLD=1"));
        Inicializa(dados, priv, &banco, QStringLiteral("x"), nullptr);
        Inicializa(dados, priv, &banco, QStringLiteral("x"), nullptr);
        QCOMPARE(banco.Params().Count(), 3);
        QCOMPARE(banco.Params().Strings(0), QStringLiteral("PATH=") + dados);
        QVERIFY(banco.Connected());
        // The per-executable folder exists; the session keeps the given folder.
        QVERIFY(QFileInfo(priv + QStringLiteral("/") + GetExeName()).isDir());
        QCOMPARE(db::Session()->PrivateDir(), priv);
        banco.SetConnected(false);
    }

    void inicializaPrivateFolderCannotBeCreated()
    {
        const QString dados = m_root.filePath(QStringLiteral("dados2"));
        QVERIFY(QDir().mkpath(dados));
        const QString blocker = m_root.filePath(QStringLiteral("arquivo"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        db::TDatabase banco;
        banco.SetDatabaseName(QStringLiteral("DADOS2"));
        try {
            Inicializa(dados, blocker, &banco, QString(), nullptr);
            QFAIL("no exception");
        } catch (const rtl::Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("O diretório privado ") + blocker + QStringLiteral("\\") + GetExeName() +
                                      QStringLiteral(" não pode ser criado"));
        }
        QVERIFY(!banco.Connected());
        QCOMPARE(banco.Params().Count(), 3);
    }

    void setPrivateDirCreatesParents()
    {
        const QString deep = m_root.filePath(QStringLiteral("a/b/c"));
        SetPrivateDir(deep);
        QVERIFY(QFileInfo(deep).isDir());
        QCOMPARE(db::Session()->PrivateDir(), deep);
    }

    void databasePasswordSetting()
    {
        QCOMPARE(DatabasePassword(), QStringLiteral("Zq"));
        SetDatabasePassword(QStringLiteral("outra"));
        QCOMPARE(DatabasePassword(), QStringLiteral("outra"));
        qputenv("QVUTEIS_DB_PASSWORD", "doambiente");
        QCOMPARE(DatabasePassword(), QStringLiteral("doambiente"));
        qunsetenv("QVUTEIS_DB_PASSWORD");
        SetDatabasePassword(QString());
        QCOMPARE(DatabasePassword(), QStringLiteral("Zq"));
    }

    void fechaTabelasFormulario()
    {
        const QString dir = m_root.filePath(QStringLiteral("fecha"));
        QVERIFY(QDir().mkpath(dir));
        makeTable(dir, QStringLiteral("A"));
        classes::TComponent form;
        auto *t1 = new db::TTable(&form);
        auto *q1 = new db::TQuery(&form);
        auto *panel = new classes::TComponent(&form);
        auto *inner = new db::TTable(panel); // owned by another component
        for (db::TTable *t : {t1, inner}) {
            t->SetDatabaseName(dir);
            t->SetTableName(QStringLiteral("A"));
            t->Open();
        }
        FechaTabelasFormulario(&form);
        QVERIFY(!t1->Active());
        QVERIFY(!q1->Active());
        QVERIFY(inner->Active());
        inner->Close();
        FechaTabelasFormulario(&form); // nothing open: nothing happens
        classes::TComponent empty;
        FechaTabelasFormulario(&empty);
    }

    void fechaTabelasSistema()
    {
        const QString dir = m_root.filePath(QStringLiteral("sistema"));
        QVERIFY(QDir().mkpath(dir));
        makeTable(dir, QStringLiteral("B"));
        db::TDatabase banco;
        banco.SetDatabaseName(QStringLiteral("SIS"));
        banco.Params().Add(QStringLiteral("PATH=") + dir);
        banco.SetConnected(true);
        db::TTable t;
        t.SetDatabaseName(QStringLiteral("SIS"));
        t.SetTableName(QStringLiteral("B"));
        t.Open();
        db::Session()->SetActive(true);
        FechaTabelasSistema(&banco);
        QVERIFY(!banco.Connected());
        QVERIFY(!t.Active());
        QVERIFY(!db::Session()->Active());
    }
};

QTEST_GUILESS_MAIN(TestFuncoesDatabase)
#include "tst_funcoes_database.moc"
