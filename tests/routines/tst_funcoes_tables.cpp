// Table creation from structure arrays, read back by readers we did not write.
#include "qFuncoes.h"

#include "MessageBox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qFuncoes;

namespace {

// Records the message boxes shown while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        vcl::SetMessageBoxHook([this](const QString &text, const QString &, unsigned) {
            shown << text;
            return int(vcl::IDOK);
        });
    }
    ~MessageRecorder() { vcl::SetMessageBoxHook({}); }
    QStringList shown;
};

// Field names, dbfread types and lengths of a DBF, as "NAME:T:len" lines.
QStringList dbfFields(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "t = dbfread.DBF(sys.argv[1], load=False)\n"
                            "for f in t.fields: print('%s:%s:%d' % (f.name, f.type, f.length))\n"),
             file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString findNoCase(const QString &dir, const QString &name)
{
    const QStringList files = QDir(dir).entryList(QDir::Files);
    for (const QString &f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(f);
    return QString();
}

const QStringList kClientes = {QStringLiteral("CODIGO"), QStringLiteral("I"), QStringLiteral("0"), QStringLiteral("T"),
                               QStringLiteral(" NOME "), QStringLiteral("C"), QStringLiteral("40"), QStringLiteral("")};

} // namespace

class TestFuncoesTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checaCampo_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("message");
        const struct { const char *c; db::TFieldType t; } rows[] = {
            {"C", db::ftString}, {"c", db::ftString}, {"Y", db::ftBytes}, {"y", db::ftBytes}, {"N", db::ftSmallint},
            {"n", db::ftSmallint}, {"A", db::ftString}, {"a", db::ftString}, {"I", db::ftInteger}, {"i", db::ftInteger},
            {"D", db::ftDate}, {"d", db::ftDate}, {"T", db::ftTime}, {"t", db::ftTime}, {"#", db::ftBCD},
            {"$", db::ftCurrency}, {"G", db::ftGraphic}, {"g", db::ftGraphic}, {"M", db::ftMemo}, {"m", db::ftMemo},
            {"L", db::ftBoolean}, {"l", db::ftBoolean}, {"B", db::ftBoolean}, {"b", db::ftBoolean},
            {"+", db::ftAutoInc}};
        for (const auto &r : rows)
            QTest::newRow(r.c) << QString::fromLatin1(r.c) << int(r.t) << false;
        QTest::newRow("unknown letter") << "X" << int(db::ftBCD) << true;
        QTest::newRow("two letters") << "CC" << int(db::ftBCD) << true;
        QTest::newRow("empty") << "" << int(db::ftBCD) << true;
    }
    void checaCampo()
    {
        QFETCH(QString, code);
        QFETCH(int, type);
        QFETCH(bool, message);
        MessageRecorder rec;
        QCOMPARE(int(ChecaCampo(code, QStringLiteral(".DBF"))), type);
        if (message)
            QCOMPARE(rec.shown, QStringList{QStringLiteral("Tipo de Campo informado não valido: ") + code +
                                            QStringLiteral("\rUsado o Campo: ftBCD")});
        else
            QVERIFY(rec.shown.isEmpty());
    }

    void criaArquivoIndices_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("PU") << "PU" << int(db::ixPrimary | db::ixUnique) << QStringList();
        QTest::newRow("empty") << "" << 0 << QStringList();
        QTest::newRow("all, lower case") << "pudec"
                                         << int(db::ixPrimary | db::ixUnique | db::ixDescending | db::ixExpression |
                                                db::ixCaseInsensitive)
                                         << QStringList();
        QTest::newRow("repeated") << "UUu" << int(db::ixUnique) << QStringList();
        QTest::newRow("P and a blank") << "P " << int(db::ixPrimary | db::ixDescending)
                                       << QStringList{QStringLiteral("Indice Informado não valido:  \rOpção Usada no Indice: ixDescending")};
        QTest::newRow("two bad letters") << "XZ" << int(db::ixDescending)
                                         << QStringList{QStringLiteral("Indice Informado não valido: X\rOpção Usada no Indice: ixDescending"),
                                                        QStringLiteral("Indice Informado não valido: Z\rOpção Usada no Indice: ixDescending")};
    }
    void criaArquivoIndices()
    {
        QFETCH(QString, letters);
        QFETCH(int, options);
        QFETCH(QStringList, messages);
        MessageRecorder rec;
        QCOMPARE(int(CriaArquivoIndices(letters)), options);
        QCOMPARE(rec.shown, messages);
    }

    void countMessages_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("indexes");
        QTest::addColumn<QString>("message");
        QTest::newRow("7 field texts") << 7 << 3 << "Estrutura dos Dados esta incorreta, \rtem que ser Multiplos de 4";
        QTest::newRow("4 index texts") << 8 << 4 << "Estrutura dos Indices esta incorreta, \rtem que ser Multiplos de 3";
        QTest::newRow("both wrong: the first only") << 5 << 2
                                                    << "Estrutura dos Dados esta incorreta, \rtem que ser Multiplos de 4";
    }
    void countMessages()
    {
        QFETCH(int, fields);
        QFETCH(int, indexes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QStringList estrutura, indices;
        for (int i = 0; i < fields; ++i)
            estrutura << kClientes.value(i % 8);
        for (int i = 0; i < indexes; ++i)
            indices << QStringLiteral("CODIGO");
        MessageRecorder rec;
        QVERIFY(!CriaArquivo(dir.path(), QStringLiteral("CLIENTES.DBF"), estrutura, indices));
        QCOMPARE(rec.shown, QStringList{message});
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void dbaseTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("upper case") << "CLIENTES.DBF";
        QTest::newRow("lower case") << "clientes.dbf";
        QTest::newRow("blanks around") << "  Clientes.Dbf ";
    }
    void dbaseTable()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        MessageRecorder rec;
        const QStringList estrutura = {QStringLiteral("CODIGO"), QStringLiteral("N"), QStringLiteral("0"), QStringLiteral("T"),
                                       QStringLiteral(" NOME "), QStringLiteral("Cx"), QStringLiteral("40"), QStringLiteral("")};
        const QStringList indices = {QStringLiteral("IDXNOME  "), QStringLiteral(" NOME "), QStringLiteral("")};
        QVERIFY(CriaArquivo(dir.path(), name, estrutura, indices));
        QVERIFY(rec.shown.isEmpty());
        const QString dbf = findNoCase(dir.path(), QStringLiteral("clientes.dbf"));
        QVERIFY2(!dbf.isEmpty(), qPrintable(QDir(dir.path()).entryList().join(u',')));
        QCOMPARE(dbfFields(dbf), (QStringList{QStringLiteral("CODIGO:N:6"), QStringLiteral("NOME:C:40")}));
        QVERIFY(!findNoCase(dir.path(), QStringLiteral("clientes.mdx")).isEmpty());
    }

    void paradoxTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("with .DB") << "CLIENTES.DB" << "CLIENTES.DB";
        QTest::newRow("without extension") << "FORNEC" << "FORNEC.DB";
    }
    void paradoxTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir dir;
        MessageRecorder rec;
        const QStringList indices = {QStringLiteral(""), QStringLiteral("CODIGO"), QStringLiteral("P")};
        QVERIFY(CriaArquivo(dir.path(), name, kClientes, indices));
        QVERIFY(QFile::exists(dir.filePath(file)));
        QVERIFY(!findNoCase(dir.path(), QFileInfo(file).completeBaseName() + QStringLiteral(".PX")).isEmpty());
    }

    void failuresGiveFalseWithoutMessage_data()
    {
        QTest::addColumn<QString>("size");
        QTest::newRow("empty size") << "";
        QTest::newRow("size not a number") << "dez";
        QTest::newRow("size out of range for dBASE") << "900";
    }
    void failuresGiveFalseWithoutMessage()
    {
        QFETCH(QString, size);
        QTemporaryDir dir;
        MessageRecorder rec;
        const QStringList estrutura = {QStringLiteral("NOME"), QStringLiteral("C"), size, QStringLiteral("")};
        QVERIFY(!CriaArquivo(dir.path(), QStringLiteral("T.DBF"), estrutura, {}));
        QVERIFY(rec.shown.isEmpty());
    }

    void unknownTypeStillCreates()
    {
        QTemporaryDir dir;
        MessageRecorder rec;
        const QStringList estrutura = {QStringLiteral("VALOR"), QStringLiteral("Z"), QStringLiteral("2"), QStringLiteral("")};
        QVERIFY(CriaArquivo(dir.path(), QStringLiteral("VALORES.DB"), estrutura, {}));
        QCOMPARE(rec.shown, QStringList{QStringLiteral("Tipo de Campo informado não valido: Z\rUsado o Campo: ftBCD")});
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("VALORES.DB"))));
    }

    void existingTableReplaced()
    {
        QTemporaryDir dir;
        MessageRecorder rec;
        QVERIFY(CriaArquivo(dir.path(), QStringLiteral("T.DBF"), kClientes, {}));
        const QStringList other = {QStringLiteral("OUTRO"), QStringLiteral("D"), QStringLiteral("0"), QStringLiteral("")};
        QVERIFY(CriaArquivo(dir.path(), QStringLiteral("T.DBF"), other, {}));
        QCOMPARE(dbfFields(findNoCase(dir.path(), QStringLiteral("T.DBF"))), QStringList{QStringLiteral("OUTRO:D:8")});
    }

    void checaCampoVazio()
    {
        QObject o;
        QObject *p = &o;
        ChecaCampoVazio(p);
        QCOMPARE(p, &o);
    }
};

QTEST_GUILESS_MAIN(TestFuncoesTables)
#include "tst_funcoes_tables.moc"
