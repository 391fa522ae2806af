// Text primitives of the run-time layer.
#include "Exceptions.h"
#include "Strings.h"

#include <QtTest>

using namespace rtl;

class TestRtlStrings : public QObject {
    Q_OBJECT
private slots:
    void copy_data();
    void copy();
    void insert_data();
    void insert();
    void deleteChars_data();
    void deleteChars();
    void pos();
    void strToInt_data();
    void strToInt();
    void strToIntErrors_data();
    void strToIntErrors();
    void intToHex();
    void trimAndCase();
    void quotedStr();
    void fileNames();
};

void TestRtlStrings::copy_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle") << "abcdef" << 2 << 3 << "bcd";
    QTest::newRow("start 0 keeps count") << "abcdef" << 0 << 3 << "abc";
    QTest::newRow("start negative keeps count") << "abcdef" << -10 << 2 << "ab";
    QTest::newRow("start beyond") << "abc" << 4 << 1 << "";
    QTest::newRow("start far beyond") << "abc" << 1000 << 5 << "";
    QTest::newRow("negative count") << "abc" << 2 << -1 << "";
    QTest::newRow("zero count") << "abc" << 2 << 0 << "";
    QTest::newRow("count past end") << "abcdef" << 5 << 100 << "ef";
    QTest::newRow("huge count") << "abc" << 1 << INT_MAX << "abc";
    QTest::newRow("last") << "abc" << 3 << 1 << "c";
    QTest::newRow("empty") << "" << 1 << 1 << "";
}

void TestRtlStrings::copy()
{
    QFETCH(QString, s);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(Copy(s, start, count), expected);
}

void TestRtlStrings::insert_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle") << "X" << "abc" << 2 << "aXbc";
    QTest::newRow("front") << "X" << "abc" << 1 << "Xabc";
    QTest::newRow("below 1") << "X" << "abc" << -5 << "Xabc";
    QTest::newRow("len + 1") << "X" << "abc" << 4 << "abcX";
    QTest::newRow("beyond") << "XY" << "abc" << 99 << "abcXY";
    QTest::newRow("empty sub") << "" << "abc" << 2 << "abc";
    QTest::newRow("into empty") << "X" << "" << 5 << "X";
}

void TestRtlStrings::insert()
{
    QFETCH(QString, sub);
    QFETCH(QString, s);
    QFETCH(int, pos);
    QFETCH(QString, expected);
    Insert(sub, s, pos);
    QCOMPARE(s, expected);
}

void TestRtlStrings::deleteChars_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle") << "abcdef" << 2 << 2 << "adef";
    QTest::newRow("to the end") << "abcdef" << 5 << 10 << "abcd";
    QTest::newRow("pos 0") << "abc" << 0 << 1 << "abc";
    QTest::newRow("pos negative") << "abc" << -1 << 5 << "abc";
    QTest::newRow("pos beyond") << "abc" << 4 << 1 << "abc";
    QTest::newRow("count 0") << "abc" << 1 << 0 << "abc";
    QTest::newRow("count negative") << "abc" << 1 << -2 << "abc";
    QTest::newRow("huge count") << "abc" << 2 << INT_MAX << "a";
    QTest::newRow("all") << "abc" << 1 << 3 << "";
}

void TestRtlStrings::deleteChars()
{
    QFETCH(QString, s);
    QFETCH(int, pos);
    QFETCH(int, count);
    QFETCH(QString, expected);
    Delete(s, pos, count);
    QCOMPARE(s, expected);
}

void TestRtlStrings::pos()
{
    QCOMPARE(Pos(QStringLiteral("an"), QStringLiteral("banana")), 2);
    QCOMPARE(Pos(QString(), QStringLiteral("banana")), 0);
    QCOMPARE(Pos(QStringLiteral("a"), QString()), 0);
    QCOMPARE(Pos(QStringLiteral("A"), QStringLiteral("banana")), 0);
    QCOMPARE(Pos(QStringLiteral("na"), QStringLiteral("banana")), 3);
}

void TestRtlStrings::strToInt_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "123" << 123;
    QTest::newRow("leading blanks") << "  42" << 42;
    QTest::newRow("negative") << "-17" << -17;
    QTest::newRow("plus") << "+8" << 8;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("dollar hex") << "$FF" << 255;
    QTest::newRow("0x hex") << "0x1a" << 26;
    QTest::newRow("max") << "2147483647" << INT_MAX;
    QTest::newRow("min") << "-2147483648" << INT_MIN;
    QTest::newRow("negative hex") << "-$10" << -16;
}

void TestRtlStrings::strToInt()
{
    QFETCH(QString, s);
    QFETCH(int, expected);
    QCOMPARE(StrToInt(s), expected);
    int v = 0;
    QVERIFY(TryStrToInt(s, v));
    QCOMPARE(v, expected);
    QCOMPARE(StrToIntDef(s, -99), expected);
}

void TestRtlStrings::strToIntErrors_data()
{
    QTest::addColumn<QString>("s");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("trailing blank") << "12 ";
    QTest::newRow("letters") << "12a";
    QTest::newRow("decimal") << "1,5";
    QTest::newRow("overflow") << "2147483648";
    QTest::newRow("underflow") << "-2147483649";
    QTest::newRow("huge") << "99999999999999999999999";
    QTest::newRow("dollar only") << "$";
    QTest::newRow("bad hex") << "$G";
    QTest::newRow("inner blank") << "1 2";
    QTest::newRow("tab") << "\t5";
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0663));
}

void TestRtlStrings::strToIntErrors()
{
    QFETCH(QString, s);
    try {
        StrToInt(s);
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(s));
    }
    int v = 5;
    QVERIFY(!TryStrToInt(s, v));
    QCOMPARE(v, 5);
    QCOMPARE(StrToIntDef(s, -99), -99);
}

void TestRtlStrings::intToHex()
{
    QCOMPARE(IntToHex(255, 4), QStringLiteral("00FF"));
    QCOMPARE(IntToHex(0x12345, 2), QStringLiteral("12345"));
    QCOMPARE(IntToHex(0, 1), QStringLiteral("0"));
    QCOMPARE(IntToStr(-42), QStringLiteral("-42"));
    QCOMPARE(StrToInt64(QStringLiteral("9223372036854775807")), INT64_MAX);
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToInt64(QStringLiteral("9223372036854775808")));
}

void TestRtlStrings::trimAndCase()
{
    QCOMPARE(Trim(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
    QCOMPARE(TrimLeft(QStringLiteral("  x ")), QStringLiteral("x "));
    QCOMPARE(TrimRight(QStringLiteral("  x ")), QStringLiteral("  x"));
    QCOMPARE(UpperCase(QStringLiteral("ação")), QStringLiteral("AçãO"));
    QCOMPARE(LowerCase(QStringLiteral("AÇÃO")), QStringLiteral("aÇÃo"));
    QCOMPARE(AnsiUpperCase(QStringLiteral("ação")), QStringLiteral("AÇÃO"));
    QVERIFY(SameText(QStringLiteral("Abc"), QStringLiteral("aBC")));
    QCOMPARE(StringOfChar(QLatin1Char('-'), 3), QStringLiteral("---"));
    QCOMPARE(StringOfChar(QLatin1Char('-'), -3), QString());
}

void TestRtlStrings::quotedStr()
{
    QCOMPARE(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    QCOMPARE(QuotedStr(QString()), QStringLiteral("''"));
    QCOMPARE(QuotedStr(QStringLiteral("a\"b"), QLatin1Char('"')), QStringLiteral("\"a\"\"b\""));
}

void TestRtlStrings::fileNames()
{
    QCOMPARE(ExtractFileName(QStringLiteral("C:\\dados\\FIRMAS.DAT")), QStringLiteral("FIRMAS.DAT"));
    QCOMPARE(ExtractFilePath(QStringLiteral("/tmp/x/a.dbf")), QStringLiteral("/tmp/x/"));
    QCOMPARE(ExtractFileExt(QStringLiteral("/tmp/x.d/a")), QString());
    QCOMPARE(ExtractFileExt(QStringLiteral("a.tar.gz")), QStringLiteral(".gz"));
    QCOMPARE(ChangeFileExt(QStringLiteral("/a.b/c.dbf"), QStringLiteral(".cdx")), QStringLiteral("/a.b/c.cdx"));
    QCOMPARE(ChangeFileExt(QStringLiteral("/a.b/c"), QStringLiteral(".cdx")), QStringLiteral("/a.b/c.cdx"));
    QCOMPARE(IncludeTrailingPathDelimiter(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    QCOMPARE(ExcludeTrailingPathDelimiter(QStringLiteral("/tmp//")), QStringLiteral("/tmp"));
    QCOMPARE(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
}

QTEST_GUILESS_MAIN(TestRtlStrings)
#include "tst_rtl_strings.moc"
