// Date routines and date validators of qFuncoes.
#include "qFuncoes.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "PackageInfo.h"

#include <QtTest>

using namespace qFuncoes;
using rtl::EncodeDate;
using rtl::EncodeTime;

class TestFuncoesDates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void vdata_data();
    void vdata();
    void vdataConversionErrors_data();
    void vdataConversionErrors();
    void vdataRestoresOtherFormat();
    void vmesAno2();
    void todayValidators();
    void monthBounds();
    void dayCounts();
    void parts();
    void names_data();
    void names();
    void nameErrors();
    void sqlDate();
};

void TestFuncoesDates::initTestCase() { Initialize(); }
void TestFuncoesDates::cleanupTestCase() { Finalize(); }
void TestFuncoesDates::init() { rtl::FormatSettings() = rtl::BrazilianFormatSettings(); }

void TestFuncoesDates::vdata_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("expected");
    QTest::newRow("valid") << "15/03/2010" << true;
    QTest::newRow("two-digit year goes to the 1900s") << "01/02/10" << true;
    QTest::newRow("29/02/00 is 1900, no leap year") << "29/02/00" << false;
    QTest::newRow("29/02/2000 leap") << "29/02/2000" << true;
    QTest::newRow("29/02/96 leap in the 1900s") << "29/02/96" << true;
    QTest::newRow("one-digit day and month") << "1/2/2010" << false;
    QTest::newRow("one-digit month") << "15/3/2010" << false;
    QTest::newRow("leading blank") << " 15/03/2010" << false;
    QTest::newRow("three-digit year") << "15/03/201" << false;
    QTest::newRow("31 December") << "31/12/1999" << true;
}

void TestFuncoesDates::vdata()
{
    QFETCH(QString, s);
    QFETCH(bool, expected);
    QCOMPARE(VDATA(s), expected);
    QCOMPARE(rtl::FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

void TestFuncoesDates::vdataConversionErrors_data()
{
    QTest::addColumn<QString>("s");
    QTest::newRow("31 February") << "31/02/2010";
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "ab/cd/efgh";
    QTest::newRow("no separators") << "15032010";
    QTest::newRow("empty mask") << "  /  /    ";
    QTest::newRow("month 13") << "01/13/2010";
}

void TestFuncoesDates::vdataConversionErrors()
{
    QFETCH(QString, s);
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VDATA(s));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VANO(s));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VMES(s));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VMES_ANO1(s));
    QCOMPARE(rtl::FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

void TestFuncoesDates::vdataRestoresOtherFormat()
{
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("d/m/yyyy");
    QVERIFY(VDATA(QStringLiteral("15/03/2010")));
    QCOMPARE(rtl::FormatSettings().ShortDateFormat, QStringLiteral("d/m/yyyy"));
    QVERIFY(!VDATA(QStringLiteral("29/02/00")));
    QCOMPARE(rtl::FormatSettings().ShortDateFormat, QStringLiteral("d/m/yyyy"));
    // Another separator: the text is read and rebuilt with it.
    rtl::FormatSettings().DateSeparator = QLatin1Char('-');
    QVERIFY(VDATA(QStringLiteral("15-03-2010")));
    QVERIFY(!VDATA(QStringLiteral("5-03-2010")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VDATA(QStringLiteral("15/03/2010")));
    QCOMPARE(rtl::FormatSettings().ShortDateFormat, QStringLiteral("d/m/yyyy"));
}

void TestFuncoesDates::vmesAno2()
{
    QVERIFY(VMES_ANO2(QStringLiteral("/02/2010")));
    QVERIFY(!VMES_ANO2(QStringLiteral("/2/2010")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, VMES_ANO2(QStringLiteral("/13/2010")));
    QCOMPARE(rtl::FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

void TestFuncoesDates::todayValidators()
{
    const rtl::TDateTime today = rtl::Date();
    int y, m, d;
    rtl::DecodeDate(today, y, m, d);
    auto text = [](int year, int month, int day) {
        return QStringLiteral("%1/%2/%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year);
    };
    const QString sameDay = text(y, m, d);
    const QString otherMonthSameYear = text(y, m % 12 + 1, 1);
    const QString sameMonthOtherYear = text(y - 1, m, 1);
    const QString otherBoth = text(y - 1, m % 12 + 1, 1);

    QVERIFY(VANO(sameDay));
    QVERIFY(VMES(sameDay));
    QVERIFY(VMES_ANO1(sameDay));

    QVERIFY(VANO(otherMonthSameYear));
    QVERIFY(!VMES(otherMonthSameYear));
    QVERIFY(!VMES_ANO1(otherMonthSameYear));

    QVERIFY(!VANO(sameMonthOtherYear));
    QVERIFY(VMES(sameMonthOtherYear));
    QVERIFY(!VMES_ANO1(sameMonthOtherYear));

    QVERIFY(!VANO(otherBoth));
    QVERIFY(!VMES(otherBoth));
    QVERIFY(!VMES_ANO1(otherBoth));

    // The date must first be a valid day/month/year text.
    const QString oneDigitDay = QStringLiteral("1/%1/%2").arg(m, 2, 10, QLatin1Char('0')).arg(y);
    QVERIFY(!VANO(oneDigitDay));
    QVERIFY(!VMES(oneDigitDay));
    QVERIFY(!VMES_ANO1(oneDigitDay));
    QCOMPARE(rtl::FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

void TestFuncoesDates::monthBounds()
{
    QCOMPARE(FimMes(EncodeDate(2012, 2, 10)), EncodeDate(2012, 2, 29));
    QCOMPARE(FimMes(EncodeDate(2011, 2, 10)), EncodeDate(2011, 2, 28));
    QCOMPARE(FimMes(EncodeDate(2011, 12, 15)), EncodeDate(2011, 12, 31));
    QCOMPARE(FimMes(EncodeDate(2011, 4, 30) + 0.75), EncodeDate(2011, 4, 30));
    QCOMPARE(IniMes(EncodeDate(2010, 3, 31) + EncodeTime(18, 0, 0, 0)), EncodeDate(2010, 3, 1));
    QCOMPARE(IniMes(EncodeDate(2010, 1, 1)), EncodeDate(2010, 1, 1));
}

void TestFuncoesDates::dayCounts()
{
    const rtl::TDateTime d = EncodeDate(2010, 3, 1);
    QCOMPARE(VDIFDATA(d, d), 2);
    QCOMPARE(VDIFDATA(d + 1, d), 1);
    QCOMPARE(VDIFDATA(d, d + 1), 3);
    QCOMPARE(VDIFDATA(d, EncodeDate(2010, 3, 31)), 32);
    QCOMPARE(VDIFDATA(d + 0.5, d + 1.2), 2); // d + 1.5 is above the end
    QCOMPARE(VDIFDATA(EncodeDate(1900, 1, 1), EncodeDate(2100, 1, 1)),
             int(EncodeDate(2100, 1, 1) - EncodeDate(1900, 1, 1)) + 2);

    QCOMPARE(DifDias(d, EncodeDate(2010, 3, 11)), QStringLiteral("10 Dias"));
    QCOMPARE(DifDias(d, d), QStringLiteral("0 Dias"));
    QCOMPARE(DifDias(d, d + 1.5), QStringLiteral("1,5 Dias"));
    QCOMPARE(DifDias(EncodeDate(2010, 3, 11), d),
             QStringLiteral("A data data atual não pode ser menor que a data inicial"));
}

void TestFuncoesDates::parts()
{
    const rtl::TDateTime d = EncodeDate(2010, 5, 7) + EncodeTime(1, 2, 3, 900);
    QCOMPARE(Day(d), 7);
    QCOMPARE(Month(d), 5);
    QCOMPARE(Year(d), 2010);
    QCOMPARE(DiaData(d), QStringLiteral("07"));
    QCOMPARE(MesData(d), QStringLiteral("05"));
    QCOMPARE(AnoData(d), QStringLiteral("2010"));
    QCOMPARE(SegundosofTime(d), 3723);
    QCOMPARE(SegundosofTime(EncodeDate(2010, 5, 7)), 0);
    QCOMPARE(SegundosofTime(EncodeTime(23, 59, 59, 999)), 86399);
    // The parts follow whatever short date format is current.
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    QCOMPARE(DiaData(d), QStringLiteral("20"));
    QCOMPARE(AnoData(d), QStringLiteral("5/07"));
}

void TestFuncoesDates::names_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("words");
    QTest::newRow("March without cedilla") << "05/03/2010" << "Marco    " << "05 de Marco     de 2010";
    QTest::newRow("May") << "05/05/2010" << "Maio     " << "05 de Maio      de 2010";
    QTest::newRow("February full width") << "28/02/1999" << "Fevereiro" << "28 de Fevereiro de 1999";
    QTest::newRow("December") << "31/12/2011" << "Dezembro " << "31 de Dezembro  de 2011";
    QTest::newRow("month 0") << "05/00/2010" << "" << "05 de  de 2010";
    QTest::newRow("month 13") << "05/13/2010" << "" << "05 de  de 2010";
}

void TestFuncoesDates::names()
{
    QFETCH(QString, date);
    QFETCH(QString, month);
    QFETCH(QString, words);
    QCOMPARE(MesExtenso(date), month);
    QCOMPARE(DATA_EXTENSO(date), words);
    QCOMPARE(DiaExtenso(1), QStringLiteral("Domingo"));
    QCOMPARE(DiaExtenso(3), QStringLiteral("Terça  "));
    QCOMPARE(DiaExtenso(7), QStringLiteral("Sábado "));
    QCOMPARE(DiaExtenso(0), QString());
    QCOMPARE(DiaExtenso(8), QString());
    QCOMPARE(DiaExtenso(255), QString());
}

void TestFuncoesDates::nameErrors()
{
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, MesExtenso(QStringLiteral("05/xx/2010")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, DATA_EXTENSO(QStringLiteral("05/3a/2010")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, MesExtenso(QString()));
}

void TestFuncoesDates::sqlDate()
{
    QCOMPARE(ConverteDataSql(QStringLiteral("15/03/2010")), QStringLiteral("'03/15/2010'"));
    QCOMPARE(ConverteDataSql(QStringLiteral("05/12/2011")), QStringLiteral("'12/05/2011'"));
    QCOMPARE(ConverteDataSql(QStringLiteral("05/1'/2011")), QStringLiteral("'1''/05/2011'"));
    QCOMPARE(ConverteDataSql(QString()), QStringLiteral("'//'"));
}

QTEST_GUILESS_MAIN(TestFuncoesDates)
#include "tst_funcoes_dates.moc"
