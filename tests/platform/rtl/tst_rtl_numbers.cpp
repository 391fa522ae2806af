// Number <-> text conversion of the run-time layer.
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Numbers.h"

#include <QtTest>
#include <limits>

using namespace rtl;

Q_DECLARE_METATYPE(long double)
Q_DECLARE_METATYPE(rtl::TFloatFormat)

class TestRtlNumbers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void floatToStrF_data();
    void floatToStrF();
    void floatToStrFIgnoresProcessSettingsWhenGiven();
    void fixedPoint_data();
    void fixedPoint();
    void formatFloat_data();
    void formatFloat();
    void strToFloat_data();
    void strToFloat();
    void strToFloatErrors_data();
    void strToFloatErrors();
    void currency();
    void roundTrunc();
};

// Every test starts from the Brazilian settings, with a comma as decimal separator and a point for
// thousands, because several tests change the shared FormatSettings() object.
void TestRtlNumbers::init() { FormatSettings() = BrazilianFormatSettings(); }

void TestRtlNumbers::floatToStrF_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<rtl::TFloatFormat>("format");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    // Fixed: half away from zero on the 18-significant-digit form.
    QTest::newRow("fixed 0.125") << 0.125L << ffFixed << 18 << 2 << "0,13";
    QTest::newRow("fixed -0.125") << -0.125L << ffFixed << 18 << 2 << "-0,13";
    // As a double, 2.675 sits slightly below 2.675, and it stays below the half even after
    // rounding to 18 significant digits, so it rounds down.
    QTest::newRow("fixed 2.675 (held below)") << (long double)2.675 << ffFixed << 18 << 2 << "2,67";
    QTest::newRow("fixed 1.005 (held below)") << (long double)1.005 << ffFixed << 18 << 2 << "1,00";
    // Rounded to 18 significant digits, 0.12499999999999999999 becomes 0.125, and that half then
    // rounds away to 0,13.
    QTest::newRow("fixed 18-digit form rounds first") << 0.12499999999999999999L << ffFixed << 18 << 2 << "0,13";
    QTest::newRow("fixed 19 nines") << 0.9999999999999999999L << ffFixed << 18 << 0 << "1";
    QTest::newRow("fixed carry") << 9.995L << ffFixed << 18 << 2 << "10,00";
    QTest::newRow("fixed 0 decimals half") << 2.5L << ffFixed << 18 << 0 << "3";
    // Precision 4 first rounds 123.456 to 123.5, and two decimals then pad it to 123,50.
    QTest::newRow("fixed small precision") << 123.456L << ffFixed << 4 << 2 << "123,50";
    QTest::newRow("fixed zero") << 0.0L << ffFixed << 18 << 3 << "0,000";
    // A value that rounds to zero is written without a minus sign.
    QTest::newRow("fixed negative rounds to zero") << -0.001L << ffFixed << 18 << 2 << "0,00";
    // The number of decimals is capped at 18, so 25 gives 18 zeros-padded places.
    QTest::newRow("fixed digits clamp at 18") << 1.5L << ffFixed << 18 << 25 << "1,500000000000000000";
    // 1e20 needs more than 15 digits before the decimal separator, so the general form is written
    // instead.
    QTest::newRow("fixed beyond precision") << 1e20L << ffFixed << 15 << 2 << "1E20";
    QTest::newRow("fixed large") << 123456789012345678.0L << ffFixed << 18 << 1 << "123456789012345678,0";
    // General: shortest form up to `precision` digits; exponent above it or below 1E-4.
    QTest::newRow("general 0.1") << (long double)0.1 << ffGeneral << 15 << 0 << "0,1";
    QTest::newRow("general third") << 1.0L / 3 << ffGeneral << 15 << 0 << "0,333333333333333";
    QTest::newRow("general 15 digits") << 123456789012345.0L << ffGeneral << 15 << 0 << "123456789012345";
    // Sixteen digits exceed precision 15, so the mantissa is rounded to 15 digits and an exponent
    // is added.
    QTest::newRow("general 16 digits") << 1234567890123456.0L << ffGeneral << 15 << 0 << "1,23456789012346E15";
    QTest::newRow("general 1E15") << 1e15L << ffGeneral << 15 << 0 << "1E15";
    QTest::newRow("general 1E-4") << 1e-4L << ffGeneral << 15 << 0 << "0,0001";
    QTest::newRow("general 1E-5") << 1e-5L << ffGeneral << 15 << 0 << "1E-5";
    QTest::newRow("general negative") << -2.5L << ffGeneral << 15 << 0 << "-2,5";
    QTest::newRow("general zero") << 0.0L << ffGeneral << 15 << 0 << "0";
    QTest::newRow("general integer") << 100.0L << ffGeneral << 15 << 0 << "100";
    QTest::newRow("general big") << 1.5e300L << ffGeneral << 15 << 0 << "1,5E300";
    QTest::newRow("general half away at the last digit") << 0.15L << ffGeneral << 1 << 0 << "0,2";
    QTest::newRow("general NaN") << std::numeric_limits<long double>::quiet_NaN() << ffGeneral << 15 << 0 << "NAN";
    QTest::newRow("general -inf") << -std::numeric_limits<long double>::infinity() << ffGeneral << 15 << 0 << "-INF";
    // Number and exponent.
    QTest::newRow("number") << 1234567.891L << ffNumber << 18 << 2 << "1.234.567,89";
    QTest::newRow("number negative") << -1234.5L << ffNumber << 18 << 1 << "-1.234,5";
    QTest::newRow("number small") << 999.0L << ffNumber << 18 << 0 << "999";
    // Precision sets the significant digits (4 gives 1,235), and digits sets the minimum width of
    // the exponent: 2 gives +03, 4 gives -0004.
    QTest::newRow("exponent") << 1234.5L << ffExponent << 4 << 2 << "1,235E+03";
    QTest::newRow("exponent negative") << -0.00012L << ffExponent << 3 << 4 << "-1,20E-0004";
}

void TestRtlNumbers::floatToStrF()
{
    QFETCH(long double, value);
    QFETCH(rtl::TFloatFormat, format);
    QFETCH(int, precision);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStrF(value, format, precision, digits), expected);
}

void TestRtlNumbers::floatToStrFIgnoresProcessSettingsWhenGiven()
{
    TFormatSettings fs = BrazilianFormatSettings();
    fs.DecimalSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QLatin1Char(',');
    // Settings passed as an argument are used for this call only. The global FloatToStr right
    // after still writes a comma, so the shared settings were not touched.
    QCOMPARE(FloatToStrF(1234.5L, ffNumber, 18, 2, fs), QStringLiteral("1,234.50"));
    QCOMPARE(FloatToStr(1234.5L), QStringLiteral("1234,5"));
}

void TestRtlNumbers::fixedPoint_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("point whatever the settings") << 1234.5L << 2 << "1234.50";
    QTest::newRow("no point for 0") << 42.0L << 0 << "42";
    QTest::newRow("negative") << -5.0L << 0 << "-5";
    QTest::newRow("half away") << 0.125L << 2 << "0.13";
    // With negative decimals the result is an exponent form with 15 significant digits and a
    // four-digit exponent.
    QTest::newRow("negative decimals: exponent form") << 42.0L << -1 << "4.20000000000000E+0001";
}

void TestRtlNumbers::fixedPoint()
{
    QFETCH(long double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(FloatToFixedPoint(value, decimals), expected);
    if (decimals >= 0)
        QCOMPARE(FormatFixed(value, 12, decimals), expected.replace(QLatin1Char('.'), QLatin1Char(',')).rightJustified(12));
}

void TestRtlNumbers::formatFloat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");
    // Under the Brazilian settings the ',' and '.' of the format come out as '.' for thousands and
    // ',' for decimals.
    QTest::newRow("grouped") << "#,##0.00" << 1234567.891L << "1.234.567,89";
    QTest::newRow("below one") << "#,##0.00" << 0.5L << "0,50";
    QTest::newRow("negative") << "#,##0.00" << -1234.5L << "-1.234,50";
    QTest::newRow("zero") << "#,##0.00" << 0.0L << "0,00";
    // 999.995 rounds up to 1000, which gains a group separator it did not have before rounding.
    QTest::newRow("carry into a group") << "#,##0.00" << 999.995L << "1.000,00";
    QTest::newRow("half away") << "#,##0.00" << (long double)0.005 << "0,01";
    QTest::newRow("small") << "#,##0.00" << 12.0L << "12,00";
    QTest::newRow("millions exact") << "#,##0.00" << 1000000.0L << "1.000.000,00";
    QTest::newRow("negative section") << "#,##0.00;(#,##0.00)" << -5.0L << "(5,00)";
    QTest::newRow("integer half") << "0" << 2.5L << "3";
    QTest::newRow("optional decimals") << "0.##" << 1.5L << "1,5";
    QTest::newRow("optional decimals none") << "0.##" << 2.0L << "2";
    QTest::newRow("leading zeros") << "000" << 7.0L << "007";
    QTest::newRow("quoted literal") << "\"R$ \"#,##0.00" << 1234.5L << "R$ 1.234,50";
    // With only '#' digits, zero produces empty text.
    QTest::newRow("hash for zero") << "#.##" << 0.0L << "";
}

void TestRtlNumbers::formatFloat()
{
    QFETCH(QString, format);
    QFETCH(long double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(format, value), expected);
}

void TestRtlNumbers::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("expected");
    QTest::newRow("comma") << "1,5" << 1.5L;
    QTest::newRow("blanks") << " 1,5 " << 1.5L;
    QTest::newRow("integer") << "42" << 42.0L;
    QTest::newRow("negative") << "-0,25" << -0.25L;
    QTest::newRow("exponent") << "1e3" << 1000.0L;
    QTest::newRow("exponent sign") << "2,5E-2" << 0.025L;
    QTest::newRow("no integer digits") << ",5" << 0.5L;
    QTest::newRow("no fraction digits") << "5," << 5.0L;
}

void TestRtlNumbers::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(long double, expected);
    // The comparison uses exact equality.
    QVERIFY(StrToFloat(text) == expected);
}

void TestRtlNumbers::strToFloatErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    // Only the settings' comma is accepted as the decimal separator, and thousands separators are
    // refused.
    QTest::newRow("point under Brazilian settings") << "1.5";
    QTest::newRow("thousands separator") << "1.000,50";
    QTest::newRow("exponent without digits") << "1,5e";
    QTest::newRow("comma only") << ",";
    QTest::newRow("two signs") << "--1";
    // An exponent beyond the range is refused instead of giving infinity.
    QTest::newRow("overflow") << "1e99999";
}

void TestRtlNumbers::strToFloatErrors()
{
    QFETCH(QString, text);
    try {
        StrToFloat(text);
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    // StrToFloatDef returns the default for every text that StrToFloat refuses.
    QVERIFY(StrToFloatDef(text, 7) == 7);
}

void TestRtlNumbers::currency()
{
    // raw holds the value times 10000, so "1,2345" is 12345.
    QCOMPARE(StrToCurr(QStringLiteral("1,2345")).raw, int64_t(12345));
    // -922337203685477 times 10000 is -9223372036854770000, which fits in int64. 922337203685478
    // times 10000 is 9223372036854780000, which is above INT64_MAX (9223372036854775807) and so is
    // refused.
    QCOMPARE(StrToCurr(QStringLiteral("-922337203685477")).raw, int64_t(-9223372036854770000));
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToCurr(QStringLiteral("922337203685478")));
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToCurr(QStringLiteral("x")));
    // FloatToCurr rounds to four decimals, so 1.23456 gives raw 12346.
    QCOMPARE(FloatToCurr(1.23456L).raw, int64_t(12346));
    QCOMPARE(FloatToCurr(1.5L).raw, int64_t(15000));
    QVERIFY_THROWS_EXCEPTION(EConvertError, FloatToCurr(1e19L));
    // CurrToStr drops trailing zeros and, when nothing is left after the comma, the comma too: raw
    // 15000 gives "1,5".
    QCOMPARE(CurrToStr(Currency::FromRaw(15000)), QStringLiteral("1,5"));
    // Exact at the ends of the range, and back again.
    QCOMPARE(CurrToStr(Currency::FromRaw(INT64_MAX)), QStringLiteral("922337203685477,5807"));
    QCOMPARE(CurrToStr(Currency::FromRaw(INT64_MIN)), QStringLiteral("-922337203685477,5808"));
    QCOMPARE(StrToCurr(CurrToStr(Currency::FromRaw(INT64_MAX))).raw, INT64_MAX);
    QCOMPARE(StrToCurr(CurrToStr(Currency::FromRaw(INT64_MIN))).raw, INT64_MIN);
    QCOMPARE(CurrToStr(Currency::FromRaw(1)), QStringLiteral("0,0001"));
    QCOMPARE(CurrToStr(Currency::FromRaw(-12340000)), QStringLiteral("-1234"));
    QCOMPARE(CurrToStr(Currency::FromRaw(0)), QStringLiteral("0"));
}

void TestRtlNumbers::roundTrunc()
{
    // Round sends an exact half to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), while
    // values off the half round to the nearer integer. Trunc always drops the fraction toward
    // zero.
    QCOMPARE(Round(2.5L), int64_t(2));
    QCOMPARE(Round(3.5L), int64_t(4));
    QCOMPARE(Round(-2.5L), int64_t(-2));
    QCOMPARE(Round(-2.6L), int64_t(-3));
    QCOMPARE(Trunc(-2.7L), int64_t(-2));
    QCOMPARE(Trunc(2.7L), int64_t(2));
    // Values outside the int64 range, and NaN, raise EInvalidOp instead of returning a number.
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Round(1e19L));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Trunc(-1e19L));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Round(std::numeric_limits<long double>::quiet_NaN()));
}

QTEST_GUILESS_MAIN(TestRtlNumbers)
#include "tst_rtl_numbers.moc"
