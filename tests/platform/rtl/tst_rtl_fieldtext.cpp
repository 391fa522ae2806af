// FloatToStr and DateToStr against the texts the C library path wrote:
// edge cases of the number and date forms and tens of thousands of random
// values, under several separators.
#include "FieldTextOracle.h"
#include "Numbers.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cfloat>
#include <cstring>
#include <limits>

using namespace rtl;

// Declaring long double as a metatype lets rows carry values that a double cannot hold.
Q_DECLARE_METATYPE(long double)

namespace {

// memcpy reinterprets any 64-bit pattern as a double, which can include NaN and infinities; the
// caller filters those out.
double fromBits(quint64 bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

// Every result is compared with the text from the matching oracle:: function, over the same
// settings, for the same input.
class TestRtlFieldText : public QObject {
    Q_OBJECT
private slots:
    void init() { FormatSettings() = BrazilianFormatSettings(); }
    // Resetting after the last test also undoes the separators left by floatEdges and dates.
    void cleanupTestCase() { FormatSettings() = BrazilianFormatSettings(); }

    // The rows cover signed zero, denormals, the largest and smallest values, the switch between
    // plain and exponent forms around 1e15 and 1e-4, values near a rounding tie at the 15th and
    // 16th digits, long double values that are not doubles, and NaN and infinity.
    void floatEdges_data()
    {
        QTest::addColumn<long double>("value");
        const double dmax = std::numeric_limits<double>::max();
        const double dmin = std::numeric_limits<double>::min();
        const double denorm = std::numeric_limits<double>::denorm_min();
        const struct {
            const char *name;
            long double v;
        } rows[] = {
            {"zero", 0.0L}, {"negative zero", -0.0L}, {"one", 1.0L}, {"minus one", -1.0L},
            {"0.1", (long double)0.1}, {"0.1L (not a double)", 0.1L}, {"third", 1.0L / 3},
            {"0.3 from sums", (long double)(0.1 + 0.2)}, {"2/3 double", (long double)(2.0 / 3)},
            {"largest double", (long double)dmax}, {"smallest normal", (long double)dmin},
            {"smallest denormal", (long double)denorm}, {"largest denormal", (long double)(dmin - denorm)},
            {"denormal 1e-310", (long double)1e-310}, {"negative denormal", (long double)-3 * denorm},
            {"1e15", 1e15L}, {"1e15 - 1", 999999999999999.0L}, {"1e16", 1e16L}, {"1e15 + 0.5", 1000000000000000.5L},
            {"15 nines and a half", (long double)999999999999999.5}, {"15 nines .4", (long double)999999999999999.4},
            {"16 digits", (long double)1234567890123456.0}, {"17 digits", (long double)12345678901234567.0},
            {"tie at 16th digit", (long double)0.1234567890123455}, {"below tie", (long double)0.12345678901234549},
            {"above tie", (long double)0.12345678901234551}, {"1.0000000000000002", (long double)1.0000000000000002},
            {"0.9999999999999999", (long double)0.9999999999999999}, {"0.99999999999999994", (long double)0.99999999999999994},
            {"1e-4", 1e-4L}, {"1e-4 double", (long double)1e-4}, {"1e-5", (long double)1e-5}, {"0.00012345", (long double)0.00012345},
            {"1e-300", (long double)1e-300}, {"1e300", (long double)1e300}, {"1.5e20", (long double)1.5e20},
            {"-2.5e-7", (long double)-2.5e-7}, {"1234.56", (long double)1234.56}, {"-98765.4321", (long double)-98765.4321},
            {"2^53", 9007199254740992.0L}, {"2^53 + 1 (long double)", 9007199254740993.0L},
            {"nan", std::numeric_limits<long double>::quiet_NaN()}, {"inf", std::numeric_limits<long double>::infinity()},
            {"-inf", -std::numeric_limits<long double>::infinity()}, {"long double max", LDBL_MAX},
            {"long double denormal", LDBL_TRUE_MIN},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.v;
    }

    void floatEdges()
    {
        QFETCH(long double, value);
        // Each value is checked under three decimal separators, one of them the non-ASCII middle
        // dot, and with both signs.
        for (QChar sep : {QChar(u','), QChar(u'.'), QChar(0x00B7)}) {
            FormatSettings().DecimalSeparator = sep;
            QCOMPARE(FloatToStr(value), oracle::FloatToStr(value));
            QCOMPARE(FloatToStr(-value), oracle::FloatToStr(-value));
        }
    }

    // Random bit patterns (every magnitude), values with few decimals as
    // tables hold them, and values a hair from a 15-digit rounding tie.
    void floatRandom()
    {
        QRandomGenerator rng(20261213);
        // A failure prints the value with 17 significant digits, enough to rebuild the exact
        // double that failed.
        auto check = [](double d) {
            const QString got = FloatToStr(d), want = oracle::FloatToStr(d);
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3").arg(d, 0, 'g', 17).arg(got, want)));
        };
        for (int i = 0; i < 30000; ++i) {
            const double d = fromBits(rng.generate64());
            if (std::isfinite(d))
                check(d);
        }
        // The raw-bit loop above ran under init's comma separator; the two loops below use '.'.
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        for (int i = 0; i < 20000; ++i) {
            // units lies in [-5e13, 5e13) and is divided by a power of ten from 10^0 to 10^15,
            // giving up to 14 digits with up to 15 decimals.
            const qint64 units = qint64(rng.generate64() % 100000000000000ull) - 50000000000000ll;
            check(double(units) / std::pow(10.0, int(rng.bounded(16))));
        }
        for (int i = 0; i < 20000; ++i) {
            // 16 significant digits ending in 5, and its neighbours.
            const double tie = (double(rng.generate64() % 900000000000000ull + 100000000000000ull) * 10 + 5)
                * std::pow(10.0, int(rng.bounded(40)) - 30);
            check(tie);
            check(std::nextafter(tie, 0.0));
            check(std::nextafter(tie, HUGE_VAL));
        }
    }

    void dates_data()
    {
        // The formats cover case variants, runs of unusual length, no separators, a null QChar
        // separator, an empty format, named parts and time letters inside a date format.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy" << QChar('/');
        QTest::newRow("d/m/yy, dash") << "d/m/yy" << QChar('-');
        QTest::newRow("yyyy-mm-dd") << "yyyy-mm-dd" << QChar('/');
        QTest::newRow("mm/dd/yyyy, dot") << "mm/dd/yyyy" << QChar('.');
        QTest::newRow("upper case runs") << "DD/MM/YYYY" << QChar('/');
        QTest::newRow("mixed case run") << "dD.Mm.yY" << QChar('/');
        QTest::newRow("yyy and yyyyy") << "yyy yyyyy" << QChar('/');
        QTest::newRow("no separators") << "ddmmyyyy" << QChar('/');
        QTest::newRow("null separator") << "dd/mm/yyyy" << QChar();
        QTest::newRow("empty") << "" << QChar('/');
        QTest::newRow("names (general path)") << "ddd, dd 'de' mmmm yyyy" << QChar('/');
        QTest::newRow("ddddd inside") << "ddddd" << QChar('/');
        QTest::newRow("time letters") << "dd/mm/yyyy hh:nn" << QChar('/');
    }

    void dates()
    {
        QFETCH(QString, format);
        QFETCH(QChar, separator);
        FormatSettings().ShortDateFormat = format;
        FormatSettings().DateSeparator = separator;
        const double edges[] = {-693594.0, -693593.0, -693593.5, -1.0, -0.5, 0.0, 0.25, 1.0, 2.0, 59.0, 60.0, 61.0,
                                36526.0, 36526.999, 2958465.0, 2958465.99, 2958466.0, 3500000.0};
        for (double dt : edges)
            QCOMPARE(DateToStr(dt), oracle::DateToStr(dt));
        QRandomGenerator rng(7);
        for (int i = 0; i < 20000; ++i) {
            // bounded(n) gives 0..n-1, so the whole days run from -693594 to 2958465, and
            // generateDouble adds a fraction in [0, 1).
            const double dt = double(int(rng.bounded(2958466 + 693594)) - 693594) + rng.generateDouble();
            QCOMPARE(DateToStr(dt), oracle::DateToStr(dt));
        }
        // A format changed between two calls is followed.
        FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
        QCOMPARE(DateToStr(45000.0), oracle::DateToStr(45000.0));
    }
};

QTEST_GUILESS_MAIN(TestRtlFieldText)
#include "tst_rtl_fieldtext.moc"
