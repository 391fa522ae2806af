// Dates of the run-time layer: encoding, text to date, date to text.
#include "DateTime.h"
#include "Exceptions.h"
#include "FormatSettings.h"

#include <QDate>
#include <QtTest>

using namespace rtl;

// Qt Test runs each private slot as one test, and runs data-driven slots once per row of the
// matching _data slot. init() runs before every test and every row, so settings a test changes are
// reset before the next one starts.
class TestRtlDateTime : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Before 0001-01-01 there is no day or month to name: the names are left
    // out, the numbers read 0.
    void namesBeforeYearOne()
    {
        // Here -693594 is the day before the day that the last check shows as a Monday in January.
        // The short weekday name still comes out, but mmm and mmmm both produce nothing. Their
        // separating blanks stay, which is why three spaces stand between 00 and 0000.
        QCOMPARE(FormatDateTime(QStringLiteral("ddd dd mmm mmmm yyyy|"), -693594.0), QStringLiteral("dom 00   0000|"));
        QCOMPARE(FormatDateTime(QStringLiteral("dddd|"), -693600.0), QStringLiteral("|"));
        // -693593 is 0001-01-01, the first day that has both a weekday name and a month name.
        QCOMPARE(FormatDateTime(QStringLiteral("ddd mmm"), -693593.0), QStringLiteral("seg jan"));
    }
    void encodeDecodeAgainstQDate();
    void encodeErrors();
    void timeParts();
    void incMonth();
    void strToDateOrders_data();
    void strToDateOrders();
    void strToDateMissingYear();
    void strToDateTwoDigitWindow_data();
    void strToDateTwoDigitWindow();
    void strToDateErrors_data();
    void strToDateErrors();
    void formatDateTime_data();
    void formatDateTime();
    void dateTimeText();
};

// The settings object that FormatSettings() returns is shared by every later call. Tests below
// change ShortDateFormat, DateSeparator and TwoDigitYearCenturyWindow on it, so it is reset to the
// Brazilian form (dd/mm/yyyy with '/') before each test.
void TestRtlDateTime::init() { FormatSettings() = BrazilianFormatSettings(); }

void TestRtlDateTime::encodeDecodeAgainstQDate()
{
    // TDateTime 0 is 30 December 1899; compare with QDate's day count over the whole range.
    const QDate epoch(1899, 12, 30);
    QCOMPARE(EncodeDate(1899, 12, 30), 0.0);
    // The count starts at 1899-12-30 = 0, so 1899-12-31 is 1 and 1900-01-01 is 2.
    QCOMPARE(EncodeDate(1900, 1, 1), 2.0);
    QCOMPARE(EncodeDate(2000, 1, 1), 36526.0);
    // The loop steps one day at a time between 1700 and 2200 and samples every 97th day elsewhere
    // in 1..9999. 97 days is 13 weeks plus 6 days, so successive samples fall on different
    // weekdays and days of the month.
    for (QDate d(1, 1, 1); d.year() <= 9999; d = d.addDays(d.year() < 1700 || d.year() > 2200 ? 97 : 1)) {
        const TDateTime t = EncodeDate(d.year(), d.month(), d.day());
        QCOMPARE(t, double(epoch.daysTo(d)));
        int y, m, dd;
        // A time of day moves away from zero: before 1899-12-30 the fraction is subtracted.
        DecodeDate(t < 0 ? t - 0.75 : t + 0.75, y, m, dd);
        // The date part must survive the added fraction. For example, 1899-12-29 encodes as -1 and
        // is decoded from -1.75, which must still give the 29th and not the 28th.
        if (y != d.year() || m != d.month() || dd != d.day())
            QFAIL(qPrintable(d.toString(Qt::ISODate)));
        // DayOfWeek counts Sunday as 1 through Saturday as 7, while QDate counts Monday as 1
        // through Sunday as 7. The % 7 + 1 maps QDate's Sunday (7) to 1 and Monday (1) to 2.
        QCOMPARE(DayOfWeek(t), d.dayOfWeek() % 7 + 1);
    }
}

void TestRtlDateTime::encodeErrors()
{
    // 2010 is not a leap year, and EncodeDate accepts only years 1 to 9999, months 1 to 12 and
    // hours below 24.
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeDate(2010, 2, 29));
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeDate(2010, 13, 1));
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeDate(0, 1, 1));
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeDate(10000, 1, 1));
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeTime(24, 0, 0, 0));
    QVERIFY(IsLeapYear(2000));
    // 1900 is divisible by 100 but not by 400, so it is not a leap year; 2000 is divisible by 400,
    // so it is.
    QVERIFY(!IsLeapYear(1900));
    QCOMPARE(DaysInAMonth(2012, 2), 29);
    // An impossible month gives 0 here instead of the exception EncodeDate throws.
    QCOMPARE(DaysInAMonth(2012, 13), 0);
}

void TestRtlDateTime::timeParts()
{
    const TDateTime t = EncodeDate(2010, 5, 7) + EncodeTime(13, 45, 30, 250);
    int h, m, s, ms;
    DecodeTime(t, h, m, s, ms);
    QCOMPARE(h, 13);
    QCOMPARE(m, 45);
    QCOMPARE(s, 30);
    QCOMPARE(ms, 250);
    DecodeTime(EncodeTime(23, 59, 59, 999), h, m, s, ms);
    // Packing the four parts into one number means a rounding carry into the next second, minute
    // or hour fails this single comparison.
    QCOMPARE(h * 10000000 + m * 100000 + s * 1000 + ms, 235959999);
}

void TestRtlDateTime::incMonth()
{
    // Moving one month forward from January 31 lands on a day February lacks, so the day is
    // clamped to 28 in a non-leap year.
    QCOMPARE(IncMonth(EncodeDate(2010, 1, 31)), EncodeDate(2010, 2, 28));
    QCOMPARE(IncMonth(EncodeDate(2010, 12, 15)), EncodeDate(2011, 1, 15));
    QCOMPARE(IncMonth(EncodeDate(2010, 3, 31), -1), EncodeDate(2010, 2, 28));
    // Going back 13 months from January 2010 crosses two year boundaries and lands in December
    // 2008.
    QCOMPARE(IncMonth(EncodeDate(2010, 1, 15), -13), EncodeDate(2008, 12, 15));
    // The time-of-day fraction is carried over unchanged; only the date part moves.
    QCOMPARE(IncMonth(EncodeDate(2010, 1, 15) + 0.5, 1), EncodeDate(2010, 2, 15) + 0.5);
}

void TestRtlDateTime::strToDateOrders_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("dmy") << "dd/mm/yyyy" << QChar('/') << "15/03/2010" << 2010 << 3 << 15;
    QTest::newRow("dmy one digit") << "dd/mm/yyyy" << QChar('/') << "5/3/2010" << 2010 << 3 << 5;
    QTest::newRow("mdy") << "mm/dd/yyyy" << QChar('/') << "03/15/2010" << 2010 << 3 << 15;
    QTest::newRow("ymd") << "yyyy-mm-dd" << QChar('-') << "2010-03-15" << 2010 << 3 << 15;
    QTest::newRow("dmy dots") << "dd.mm.yyyy" << QChar('.') << "15.03.2010" << 2010 << 3 << 15;
    // Blanks around the numbers and around the separators are skipped.
    QTest::newRow("blanks around") << "dd/mm/yyyy" << QChar('/') << " 15 / 03 / 2010 " << 2010 << 3 << 15;
    // A year written with four digits is taken as it stands, so 0099 is year 99 and is not moved
    // through the two-digit century window.
    QTest::newRow("four-digit year below 100") << "dd/mm/yyyy" << QChar('/') << "01/01/0099" << 99 << 1 << 1;
}

void TestRtlDateTime::strToDateOrders()
{
    QFETCH(QString, format);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    FormatSettings().ShortDateFormat = format;
    FormatSettings().DateSeparator = separator;
    // StrToDate takes the order of day, month and year from ShortDateFormat and the separator from
    // DateSeparator.
    QCOMPARE(StrToDate(text), EncodeDate(year, month, day));
}

void TestRtlDateTime::strToDateMissingYear()
{
    const int year = QDate::currentDate().year();
    // Without a year, the current year is used. The day and month order still follows
    // ShortDateFormat: under the default dd/mm, "15/03" is 15 March, and under mm/dd, "03/15" is
    // the same day.
    QCOMPARE(StrToDate(QStringLiteral("15/03")), EncodeDate(year, 3, 15));
    FormatSettings().ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    QCOMPARE(StrToDate(QStringLiteral("03/15")), EncodeDate(year, 3, 15));
}

// The expected year is computed with the window rule itself. The base is the current year minus
// 50; a two-digit value goes into the base's century and moves up one century if that falls below
// the base. With a current year of 2030 the base is 1980, so 75 gives 1975, which is below 1980,
// and becomes 2075, while 99 gives 1999.
void TestRtlDateTime::strToDateTwoDigitWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("twoDigits");
    QTest::addColumn<int>("expectedYear");
    const int current = QDate::currentDate().year();
    // Window 50: a year goes to the century that keeps it within 50 years below now.
    for (int yy : {0, 10, 49, 50, 75, 99}) {
        const int base = current - 50;
        int y = base / 100 * 100 + yy;
        if (y < base)
            y += 100;
        QTest::addRow("window 50, %02d", yy) << 50 << yy << y;
    }
    // Window 0: the current century.
    QTest::addRow("window 0, 99") << 0 << 99 << current / 100 * 100 + 99;
    QTest::addRow("window 0, 05") << 0 << 5 << current / 100 * 100 + 5;
}

void TestRtlDateTime::strToDateTwoDigitWindow()
{
    QFETCH(int, window);
    QFETCH(int, twoDigits);
    QFETCH(int, expectedYear);
    FormatSettings().TwoDigitYearCenturyWindow = window;
    // The text is built as "01/02/yy", with arg padding the value to two digits with '0' (5
    // becomes "05"), and it is read under the default dd/mm/yyyy order.
    const TDateTime d = StrToDate(QStringLiteral("01/02/%1").arg(twoDigits, 2, 10, QLatin1Char('0')));
    int y, m, dd;
    DecodeDate(d, y, m, dd);
    QCOMPARE(y, expectedYear);
    // One digit goes through the window as well.
    if (twoDigits < 10) {
        // Here the year is written without padding, e.g. "01/02/5", and must give the same year as
        // "05".
        DecodeDate(StrToDate(QStringLiteral("01/02/%1").arg(twoDigits)), y, m, dd);
        QCOMPARE(y, expectedYear);
    }
}

// Every text in these rows must be refused both by StrToDate, which throws, and by TryStrToDate,
// which returns false.
void TestRtlDateTime::strToDateErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("31 February") << "31/02/2010";
    QTest::newRow("month 13") << "01/13/2010";
    QTest::newRow("day 0") << "00/01/2010";
    QTest::newRow("letters") << "ab/cd/efgh";
    QTest::newRow("trailing text") << "15/03/2010x";
    // Only the separator from the settings ('/') is accepted between the numbers.
    QTest::newRow("wrong separator") << "15-03-2010";
    // Digits with no separator are not split into day, month and year.
    QTest::newRow("no separator") << "15032010";
    QTest::newRow("trailing separator, no year") << "15/03/";
    QTest::newRow("one number") << "15";
    QTest::newRow("five-digit year") << "15/03/20100";
    QTest::newRow("year 0") << "01/01/0000";
}

void TestRtlDateTime::strToDateErrors()
{
    QFETCH(QString, text);
    try {
        StrToDate(text);
        QFAIL("no error");
    } catch (const EConvertError &e) {
        // The message quotes the text exactly as given, including the blanks of the "blank" row.
        QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid date").arg(text));
    }
    // On failure TryStrToDate must leave its output untouched; the 7 placed beforehand shows
    // whether it was overwritten.
    TDateTime d = 7;
    QVERIFY(!TryStrToDate(text, d));
    QCOMPARE(d, 7.0);
}

void TestRtlDateTime::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // Friday 7 May 2010, 13:05:09.045
    QTest::newRow("short date") << "dd/mm/yyyy" << "07/05/2010";
    // yy writes the last two digits of the year, and single letters write numbers without a
    // leading zero.
    QTest::newRow("no padding") << "d/m/yy" << "7/5/10";
    QTest::newRow("names") << "ddd dddd mmm mmmm" << "sex sexta-feira mai maio";
    // ddddd writes the short date form from the settings; dddddd writes the long, named form.
    QTest::newRow("ddddd") << "ddddd" << "07/05/2010";
    QTest::newRow("dddddd") << "dddddd" << "sexta-feira, 7 de maio de 2010";
    QTest::newRow("time") << "hh:nn:ss.zzz" << "13:05:09.045";
    // An unpadded z writes the 45 milliseconds as "45" instead of "045".
    QTest::newRow("time no padding") << "h:n:s z" << "13:5:9 45";
    // mm right after hh is read as minutes, while the same letters in a date give the month, as
    // the "short date" row shows.
    QTest::newRow("m after h is minutes") << "hh:mm" << "13:05";
    // An am/pm part switches hours to a 12-hour clock, so 13 becomes 1. The case of the marker is
    // copied, and hh pads 1 to 01.
    QTest::newRow("am/pm") << "h:nn am/pm" << "1:05 pm";
    QTest::newRow("AM/PM upper") << "hh AM/PM" << "01 PM";
    QTest::newRow("a/p") << "h a/p" << "1 p";
    QTest::newRow("quoted literal") << "dd 'de' mmmm" << "07 de maio";
    QTest::newRow("double-quoted") << "\"dia\" d" << "dia 7";
    // A '/' in the pattern is replaced by DateSeparator instead of being copied.
    QTest::newRow("separator from settings") << "dd/mm" << "07-05";
    QTest::newRow("c") << "c" << "07-05-2010 13:05:09";
    QTest::newRow("t and tt") << "t|tt" << "13:05|13:05:09";
    QTest::newRow("yyyy") << "yyyy" << "2010";
}

void TestRtlDateTime::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // Only these two rows need '-' as the separator, and the data rows carry no separator column,
    // so it is set here by data tag. init() restores '/' before the next row.
    if (QTest::currentDataTag() == QLatin1String("separator from settings") || QTest::currentDataTag() == QLatin1String("c"))
        FormatSettings().DateSeparator = QLatin1Char('-');
    const TDateTime t = EncodeDate(2010, 5, 7) + EncodeTime(13, 5, 9, 45);
    QCOMPARE(FormatDateTime(pattern, t), expected);
}

void TestRtlDateTime::dateTimeText()
{
    const TDateTime d = EncodeDate(2010, 5, 7);
    QCOMPARE(DateToStr(d), QStringLiteral("07/05/2010"));
    // With no time part, DateTimeToStr writes only the date.
    QCOMPARE(DateTimeToStr(d), QStringLiteral("07/05/2010"));
    QCOMPARE(TimeToStr(EncodeTime(8, 1, 2, 0)), QStringLiteral("08:01:02"));
    QCOMPARE(StrToTime(QStringLiteral("08:01:02")), EncodeTime(8, 1, 2, 0));
    // A time without seconds is accepted and the seconds are read as 0.
    QCOMPARE(StrToDateTime(QStringLiteral("07/05/2010 08:01")), d + EncodeTime(8, 1, 0, 0));
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToTime(QStringLiteral("25:00")));
    // Anything after the date that is not a valid time makes the whole text fail.
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToDateTime(QStringLiteral("07/05/2010 x")));
}

QTEST_GUILESS_MAIN(TestRtlDateTime)
#include "tst_rtl_datetime.moc"
