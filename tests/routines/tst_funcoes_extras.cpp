// Alphanumeric CNPJ and amounts in words, with a cross-check of the amounts
// against the npm package extenso.
#include "qFuncoesExtras.h"

#include "Exceptions.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace qFuncoes;

class TestFuncoesExtras : public QObject {
    Q_OBJECT
private slots:
    void validaCnpj_data();
    void validaCnpj();
    void formataCnpj_data();
    void formataCnpj();
    void extenso_data();
    void extenso();
    void extensoRounding();
    void extensoLimits();
    void extensoAgainstNpm();
};

void TestFuncoesExtras::validaCnpj_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("valid");
    QTest::newRow("official alnum 1") << "12.ABC.345/01DE-35" << true;
    QTest::newRow("official alnum 2") << "AA.345.678/000A-29" << true;
    QTest::newRow("alnum bare") << "12ABC34501DE35" << true;
    QTest::newRow("numeric") << "11.222.333/0001-81" << true;
    QTest::newRow("numeric bare, blanks") << "  11222333000181 " << true;
    QTest::newRow("wrong check digits") << "12.ABC.345/01DE-36" << false;
    QTest::newRow("lower case") << "12.abc.345/01de-35" << false;
    QTest::newRow("letter check digit") << "12.ABC.345/01DE-3A" << false;
    QTest::newRow("half punctuated") << "12.ABC.34501DE35" << false;
    QTest::newRow("trailing text") << "11.222.333/0001-81 x" << false;
    QTest::newRow("cpf") << "123.456.789-09" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFuncoesExtras::validaCnpj()
{
    QFETCH(QString, s);
    QFETCH(bool, valid);
    QCOMPARE(ValidaCNPJ(s), valid);
}

void TestFuncoesExtras::formataCnpj_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("alnum") << "12ABC34501DE35" << "12.ABC.345/01DE-35";
    QTest::newRow("lower case") << "aa345678000a29" << "AA.345.678/000A-29";
    QTest::newRow("already punctuated") << "11.222.333/0001-81" << "11.222.333/0001-81";
    QTest::newRow("numeric") << "11222333000181" << "11.222.333/0001-81";
    QTest::newRow("wrong digits still punctuated") << "11222333000199" << "11.222.333/0001-99";
    QTest::newRow("13 characters") << "1122233300018" << "";
    QTest::newRow("letter in check digits") << "11222333000A8B" << "";
    QTest::newRow("symbols") << "11222333#00181" << "";
    QTest::newRow("empty") << "" << "";
}

void TestFuncoesExtras::formataCnpj()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(FormataCNPJ(s), expected);
}

void TestFuncoesExtras::extenso_data()
{
    QTest::addColumn<qlonglong>("centavos");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0LL << "zero reais";
    QTest::newRow("one cent") << 1LL << "um centavo";
    QTest::newRow("cents") << 99LL << "noventa e nove centavos";
    QTest::newRow("one real") << 100LL << "um real";
    QTest::newRow("one real one cent") << 101LL << "um real e um centavo";
    QTest::newRow("cem") << 10000LL << "cem reais";
    QTest::newRow("cento e um") << 10100LL << "cento e um reais";
    QTest::newRow("mil, never um mil") << 100000LL << "mil reais";
    QTest::newRow("mil e um") << 100150LL << "mil e um reais e cinquenta centavos";
    QTest::newRow("mil e cem") << 110000LL << "mil e cem reais";
    QTest::newRow("mil cento e um") << 110100LL << "mil cento e um reais";
    QTest::newRow("dois mil e dezesseis") << 201600LL << "dois mil e dezesseis reais";
    QTest::newRow("um milhão de reais") << 100000000LL << "um milhão de reais";
    QTest::newRow("um milhão e um") << 100000100LL << "um milhão e um reais";
    QTest::newRow("um milhão e cem mil") << 110000000LL << "um milhão e cem mil reais";
    QTest::newRow("dois milhões de reais e dez centavos") << 200000010LL
                                                           << "dois milhões de reais e dez centavos";
    QTest::newRow("grouping")
        << 123456789LL << "um milhão, duzentos e trinta e quatro mil quinhentos e sessenta e sete reais e oitenta e nove centavos";
    QTest::newRow("bilhão") << 100000000000LL << "um bilhão de reais";
    QTest::newRow("negative") << -500LL << "menos cinco reais";
    QTest::newRow("negative cents") << -1LL << "menos um centavo";
    QTest::newRow("largest")
        << 99999999999999999LL
        << "novecentos e noventa e nove trilhões, novecentos e noventa e nove bilhões, novecentos e noventa e nove "
           "milhões, novecentos e noventa e nove mil novecentos e noventa e nove reais e noventa e nove centavos";
}

void TestFuncoesExtras::extenso()
{
    QFETCH(qlonglong, centavos);
    QFETCH(QString, expected);
    QCOMPARE(ValorExtensoCentavos(centavos), expected);
}

void TestFuncoesExtras::extensoRounding()
{
    QCOMPARE(ValorExtenso(rtl::Currency::FromRaw(12345)), QStringLiteral("um real e vinte e três centavos"));
    QCOMPARE(ValorExtenso(rtl::Currency::FromRaw(12350)), QStringLiteral("um real e vinte e quatro centavos"));
    QCOMPARE(ValorExtenso(rtl::Currency::FromRaw(-12350)), QStringLiteral("menos um real e vinte e quatro centavos"));
    QCOMPARE(ValorExtenso(rtl::Currency::FromRaw(49)), QStringLiteral("zero reais"));
}

void TestFuncoesExtras::extensoLimits()
{
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, ValorExtensoCentavos(100000000000000000LL));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, ValorExtensoCentavos(-100000000000000000LL));
    // The whole currency range is below a quadrillion reais.
    QVERIFY(ValorExtenso(rtl::Currency::FromRaw(INT64_MAX)).startsWith(QStringLiteral("novecentos e vinte e dois trilhões,")));
    QVERIFY(ValorExtenso(rtl::Currency::FromRaw(INT64_MIN)).startsWith(QStringLiteral("menos novecentos e vinte e dois trilhões,")));
}

void TestFuncoesExtras::extensoAgainstNpm()
{
    // 100,000 random amounts of every size, ours against npm extenso's.
    const QString modules = QStringLiteral(QV_SOURCE_DIR "/tests/npm/node_modules");
    QVERIFY2(QDir(modules + QStringLiteral("/extenso")).exists(),
             "npm package extenso is missing: run scripts/setup.sh (installs tests/npm)");
    QRandomGenerator rng(1312);
    QList<qint64> amounts;
    QByteArray input;
    for (int i = 0; i < 100000; ++i) {
        const int digits = 1 + int(rng.bounded(17u)); // up to 999 trillion reais and 99 centavos
        qint64 v = 0;
        for (int d = 0; d < digits; ++d)
            v = v * 10 + (rng.bounded(4u) == 0 ? 0 : rng.bounded(10u)); // zeros often, for the "e" rules
        if (rng.bounded(10u) == 0)
            v = -v;
        amounts << v;
        const qint64 a = v < 0 ? -v : v;
        input += (v < 0 ? "-" : "") + QByteArray::number(a / 100) + ',' +
                 QByteArray::number(a % 100).rightJustified(2, '0') + '\n';
    }
    QProcess node;
    node.setWorkingDirectory(modules);
    node.start(QStringLiteral("node"),
               {QStringLiteral("-e"),
                QStringLiteral("const m = require('%1/extenso'); const extenso = m.default || m;\n"
                               "const lines = require('fs').readFileSync(0, 'utf8').split('\\n');\n"
                               "const out = [];\n"
                               "for (const l of lines) if (l) out.push(extenso(l, {mode: 'currency', "
                               "decimalSeparator: 'comma'}));\n"
                               "process.stdout.write(out.join('\\n') + '\\n');\n")
                    .arg(modules)});
    QVERIFY2(node.waitForStarted(), "node is missing (Debian package nodejs)");
    node.write(input);
    node.closeWriteChannel();
    QVERIFY(node.waitForFinished(300000));
    QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
    const QStringList theirs = QString::fromUtf8(node.readAllStandardOutput()).split(QLatin1Char('\n'));
    QVERIFY(theirs.size() >= amounts.size());
    int mismatches = 0;
    for (int i = 0; i < amounts.size(); ++i) {
        const QString ours = ValorExtensoCentavos(amounts[i]);
        if (ours != theirs[i] && ++mismatches <= 5)
            qWarning().noquote() << amounts[i] << "ours:" << ours << "extenso:" << theirs[i];
    }
    QCOMPARE(mismatches, 0);
}

QTEST_GUILESS_MAIN(TestFuncoesExtras)
#include "tst_funcoes_extras.moc"
