// Numeric formatting and rounding routines of qFuncoes.
#include "qFuncoes.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "PackageInfo.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace qFuncoes;

Q_DECLARE_METATYPE(long double)

class TestFuncoesNumbers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void strZero_data();
    void strZero();
    void formata_data();
    void formata();
    void formatFloatStr_data();
    void formatFloatStr();
    void arredonda_data();
    void arredonda();
    void arredondaOtherSeparator();
    void arredondaOutOfCurrencyRange();
    void roundNum_data();
    void roundNum();
    void roundNumOutOfRange();
    void roundDecimal();
    void floatToInt_data();
    void floatToInt();
    void floatToIntOutOfRange();
    void mathHelpers();
    void hex_data();
    void hex();
};

void TestFuncoesNumbers::initTestCase()
{
    rtl::FormatSettings() = rtl::BrazilianFormatSettings();
    Initialize();
}

void TestFuncoesNumbers::cleanupTestCase() { Finalize(); }

void TestFuncoesNumbers::strZero_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << "StrZero" << 42.0 << 5 << 0 << "00042";
    QTest::newRow("two decimals") << "StrZero" << 3.14159 << 6 << 2 << "003.14";
    QTest::newRow("minus sign filled over") << "StrZero" << -5.0 << 4 << 0 << "00-5";
    QTest::newRow("longer than width") << "StrZero" << 123456.0 << 3 << 0 << "123456";
    QTest::newRow("half away from zero 0.125") << "StrZero" << 0.125 << 0 << 2 << "0.13";
    QTest::newRow("half away from zero 2.5") << "StrZero" << 2.5 << 0 << 0 << "3";
    QTest::newRow("negative half") << "StrZero" << -2.5 << 0 << 0 << "-3";
    QTest::newRow("18-digit form: 1.005 stays below") << "StrZero" << 1.005 << 0 << 2 << "1.00";
    QTest::newRow("negative decimals count as 0") << "StrZero" << 42.6 << 5 << -1 << "00043";
    QTest::newRow("point whatever the settings") << "StrZero" << 1234.5 << 0 << 1 << "1234.5";
    QTest::newRow("Strc") << "Strc" << 7.5 << 6 << 1 << "   7.5";
    QTest::newRow("Strc negative") << "Strc" << -7.5 << 6 << 1 << "  -7.5";
    QTest::newRow("Strc negative decimals") << "Strc" << 7.5 << 4 << -3 << "   8";
    QTest::newRow("StrZero1 comma") << "StrZero1" << 7.5 << 6 << 2 << "007,50";
    QTest::newRow("StrZero1 no decimals") << "StrZero1" << 7.0 << 3 << 0 << "007";
    QTest::newRow("StrZero1 negative decimals") << "StrZero1" << 7.25 << 3 << -2 << "007";
}

void TestFuncoesNumbers::strZero()
{
    QFETCH(QString, routine);
    QFETCH(double, x);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    if (routine == "StrZero")
        QCOMPARE(StrZero(x, width, decimals), expected);
    else if (routine == "Strc")
        QCOMPARE(Strc(x, width, decimals), expected);
    else
        QCOMPARE(StrZero1(x, width, decimals), expected);
}

void TestFuncoesNumbers::formata_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("width");
    QTest::addColumn<QChar>("fill");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two passes") << "um dois tres" << 1 << 15 << QChar('*') << "um  dois   tres";
    QTest::newRow("rightmost gap first") << "a b c" << 1 << 9 << QChar('-') << "a  b    c";
    QTest::newRow("full stop not widened") << "fim." << 1 << 8 << QChar('*') << "fim. ***";
    QTest::newRow("single word") << "abc" << 1 << 10 << QChar('-') << "abc ------";
    QTest::newRow("too short to widen (n > 20)") << "a b" << 1 << 25 << QChar('.') << QString("a b " + QString(21, '.'));
    QTest::newRow("exact width") << "ab cd" << 1 << 5 << QChar('*') << "ab cd";
    QTest::newRow("two lines, words cut") << "abc def ghi" << 2 << 6 << QChar('-') << "abc def  ghi";
    QTest::newRow("missing line filled") << "ab" << 2 << 3 << QChar('#') << "ab ###";
    QTest::newRow("empty") << "" << 1 << 4 << QChar('x') << " xxx";
    QTest::newRow("no lines") << "abc" << 0 << 5 << QChar('x') << "";
    QTest::newRow("negative sizes") << "abc" << -2 << -3 << QChar('x') << "";
}

void TestFuncoesNumbers::formata()
{
    QFETCH(QString, s);
    QFETCH(int, lines);
    QFETCH(int, width);
    QFETCH(QChar, fill);
    QFETCH(QString, expected);
    const QString got = Formata(s, lines, width, fill);
    QCOMPARE(got, expected);
    QCOMPARE(got.size(), lines > 0 && width > 0 ? lines * width : 0);
}

void TestFuncoesNumbers::formatFloatStr_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("expected");
    QTest::newRow("negative with decimals") << "-1234567,89" << true << "-1.234.567,89";
    QTest::newRow("three digits") << "123" << true << "123";
    QTest::newRow("no grouping") << "1234" << false << "1234";
    QTest::newRow("plus sign") << "+1234" << true << "+1.234";
    QTest::newRow("six digits") << "123456" << true << "123.456";
    QTest::newRow("decimals copied unchanged") << "1234,5678" << true << "1.234,5678";
    QTest::newRow("letters grouped like digits") << "1E+10" << true << "1E.+10";
    QTest::newRow("letters grouped 2") << "ab1234" << true << "ab1.234";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("sign only") << "-" << true << "-";
    QTest::newRow("separator first") << ",5" << true << ",5";
}

void TestFuncoesNumbers::formatFloatStr()
{
    QFETCH(QString, s);
    QFETCH(bool, group);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloatStr(s, group), expected);
}

static bool sameLD(long double a, long double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void TestFuncoesNumbers::arredonda_data()
{
    QTest::addColumn<long double>("x");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<long double>("expected");
    QTest::newRow("1.235 to 2") << 1.235L << 2 << 1.24L;
    QTest::newRow("-1.236 to 2") << -1.236L << 2 << -1.24L;
    QTest::newRow("1.26 to 1") << 1.26L << 1 << 1.3L;
    QTest::newRow("2.5 to 0") << 2.5L << 0 << 3.0L;
    QTest::newRow("3.5 to 0") << 3.5L << 0 << 4.0L;
    QTest::newRow("-2.5 to 0") << -2.5L << 0 << -3.0L;
    QTest::newRow("-0.5 to 0") << -0.5L << 0 << -1.0L;
    QTest::newRow("three decimals at most") << 1.23456L << 5 << 1.235L;
    QTest::newRow("through the three-decimal text") << 1.2449L << 2 << 1.25L;
    QTest::newRow("double 1.005 to 2") << (long double)1.005 << 2 << 1.01L;
    QTest::newRow("negative decimals clamp to 0") << 7.6L << -3 << 8.0L;
    QTest::newRow("down") << 1.234L << 2 << 1.23L;
    QTest::newRow("carry") << 9.995L << 2 << 10.0L;
    QTest::newRow("large") << 123456789012.345L << 2 << 123456789012.35L;
}

void TestFuncoesNumbers::arredonda()
{
    QFETCH(long double, x);
    QFETCH(int, decimals);
    QFETCH(long double, expected);
    const long double got = Arredonda(x, decimals);
    QVERIFY2(sameLD(got, expected), qPrintable(QString::number(double(got), 'g', 17)));
}

void TestFuncoesNumbers::arredondaOtherSeparator()
{
    // The routine reads back its text with the process settings, whatever their separator.
    const rtl::TFormatSettings saved = rtl::FormatSettings();
    rtl::FormatSettings().DecimalSeparator = QLatin1Char('.');
    rtl::FormatSettings().ThousandSeparator = QLatin1Char(',');
    const long double got = Arredonda(1.235L, 2);
    rtl::FormatSettings() = saved;
    QVERIFY(sameLD(got, 1.24L));
}

void TestFuncoesNumbers::arredondaOutOfCurrencyRange()
{
    QVERIFY(sameLD(Arredonda(922337203685476.0L, 0), 922337203685476.0L));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, Arredonda(1e16L, 2));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, Arredonda(-1e16L, 2));
}

void TestFuncoesNumbers::roundNum_data()
{
    QTest::addColumn<long double>("x");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<long double>("expected");
    QTest::newRow("1.005 held below") << (long double)1.005 << 2 << 1.0L;
    QTest::newRow("ties to even 0.125") << 0.125L << 2 << 0.12L;
    QTest::newRow("ties to even 2.5") << 2.5L << 0 << 2.0L;
    QTest::newRow("ties to even 3.5") << 3.5L << 0 << 4.0L;
    QTest::newRow("negative") << -1.256L << 2 << -1.26L;
    QTest::newRow("negative decimals as 0") << 2.7L << -1 << 3.0L;
    QTest::newRow("12 places") << 0.1234567890126L << 12 << 0.123456789013L;
}

void TestFuncoesNumbers::roundNum()
{
    QFETCH(long double, x);
    QFETCH(int, decimals);
    QFETCH(long double, expected);
    const long double got = RoundNum(x, decimals);
    QVERIFY2(sameLD(got, expected), qPrintable(QString::number(double(got), 'g', 17)));
    // Beyond 15 places the factor stays 10^15.
    QVERIFY(sameLD(RoundNum(0.1234567890123456789L, 20), RoundNum(0.1234567890123456789L, 15)));
}

void TestFuncoesNumbers::roundNumOutOfRange()
{
    QVERIFY_THROWS_EXCEPTION(rtl::EInvalidOp, RoundNum(1e300L, 2));
    QVERIFY_THROWS_EXCEPTION(rtl::EInvalidOp, RoundNum(std::numeric_limits<long double>::quiet_NaN(), 2));
}

void TestFuncoesNumbers::roundDecimal()
{
    double x = 2.675;
    RoundDecimal(x, 2);
    QCOMPARE(x, 2.67); // 2.675 is held below
    double y = 12.5;
    RoundDecimal(y, 0);
    QCOMPARE(y, 12.0);
    double z = -0.0451;
    RoundDecimal(z, 3);
    QCOMPARE(z, -0.045);
}

void TestFuncoesNumbers::floatToInt_data()
{
    QTest::addColumn<long double>("x");
    QTest::addColumn<int>("expected");
    QTest::newRow("half up") << 1234.5L << 1235;
    QTest::newRow("negative half") << -2.5L << -3;
    QTest::newRow("below half") << 2.4999L << 2;
    QTest::newRow("negative zero") << -0.4L << 0;
    QTest::newRow("max") << 2147483647.4L << 2147483647;
    QTest::newRow("min") << -2147483648.0L << int(-2147483647 - 1);
}

void TestFuncoesNumbers::floatToInt()
{
    QFETCH(long double, x);
    QFETCH(int, expected);
    QCOMPARE(FloatToInt(x), expected);
}

void TestFuncoesNumbers::floatToIntOutOfRange()
{
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, FloatToInt(2147483647.5L));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, FloatToInt(-3e9L));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, FloatToInt(1e30L));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, FloatToInt(std::numeric_limits<long double>::quiet_NaN()));
}

void TestFuncoesNumbers::mathHelpers()
{
    QCOMPARE(Fix(2.9), 2.0);
    QCOMPARE(Fix(-2.9), -2.0);
    QCOMPARE(RAD(180.0), M_PI);
    QCOMPARE(DEG(M_PI), 180.0);
    QCOMPARE(RAD(90.0), M_PI / 2);
    QCOMPARE(LOG(1.0), 0.0);
    QCOMPARE(LOG(M_E), 1.0);
    QCOMPARE(LOG(100.0), std::log(100.0)); // natural, not decimal
    QVERIFY(std::isinf(LOG(0.0)));
    QVERIFY(std::isnan(LOG(-1.0)));
    QCOMPARE(TAN(0.0), 0.0);
    QVERIFY(std::fabs(TAN(0.5) - std::tan(0.5)) <= 1e-16);
    QVERIFY(std::fabs(TAN(M_PI / 4) - 1.0) <= 1e-15);
}

void TestFuncoesNumbers::hex_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("decToHex");
    QTest::addColumn<QString>("hex");
    QTest::newRow("0") << 0 << "00000000" << "0";
    QTest::newRow("15") << 15 << "0000000F" << "F";
    QTest::newRow("16") << 16 << "00000010" << "10";
    QTest::newRow("255") << 255 << "000000FF" << "FF";
    QTest::newRow("4096") << 4096 << "00001000" << "1000";
    QTest::newRow("mixed") << 0x12AB34CD << "12AB34CD" << "12AB34CD";
    QTest::newRow("max") << 2147483647 << "7FFFFFFF" << "7FFFFFFF";
    QTest::newRow("-1") << -1 << "FFFFFFFF" << "FFFFFFFF";
    QTest::newRow("-256") << -256 << "FFFFFF00" << "FFFFFF00";
    QTest::newRow("min") << int(-2147483647 - 1) << "80000000" << "80000000";
}

void TestFuncoesNumbers::hex()
{
    QFETCH(int, n);
    QFETCH(QString, decToHex);
    QFETCH(QString, hex);
    QCOMPARE(DecToHex(n), decToHex);
    QCOMPARE(Hex(n), hex);
}

QTEST_GUILESS_MAIN(TestFuncoesNumbers)
#include "tst_funcoes_numbers.moc"
