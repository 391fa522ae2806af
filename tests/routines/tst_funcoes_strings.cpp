// String routines of qFuncoes.
#include "qFuncoes.h"

#include <QtTest>

using namespace qFuncoes;

class TestFuncoesStrings : public QObject {
    Q_OBJECT
private slots:
    void cutting_data();
    void cutting();
    void putAndStuff_data();
    void putAndStuff();
    void upper();
    void noTrailZeros_data();
    void noTrailZeros();
    void at_data();
    void at();
    void emptyAndTrim_data();
    void emptyAndTrim();
    void asc();
    void replicate();
    void padding_data();
    void padding();
    void padOddAlignmentTerminates();
    void alinha_data();
    void alinha();
    void buscaDireita_data();
    void buscaDireita();
    void buscaTroca_data();
    void buscaTroca();
    void retiraPonto_data();
    void retiraPonto();
};

// Left / Right / Substr share the clamping of the platform's Copy.
void TestFuncoesStrings::cutting_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Left 0") << "Left" << "abc" << 0 << 0 << "";
    QTest::newRow("Left negative") << "Left" << "abc" << -2 << 0 << "";
    QTest::newRow("Left beyond") << "Left" << "abc" << 9 << 0 << "abc";
    QTest::newRow("Left 2") << "Left" << "abc" << 2 << 0 << "ab";
    QTest::newRow("Right 0") << "Right" << "abc" << 0 << 0 << "";
    QTest::newRow("Right beyond") << "Right" << "abc" << 5 << 0 << "abc";
    QTest::newRow("Right empty negative") << "Right" << "" << -1 << 0 << "";
    QTest::newRow("Right 2") << "Right" << "abcd" << 2 << 0 << "cd";
    QTest::newRow("Right negative") << "Right" << "abcd" << -3 << 0 << "";
    QTest::newRow("Substr start 0") << "Substr" << "abcdef" << 0 << 3 << "abc";
    QTest::newRow("Substr start negative") << "Substr" << "abcdef" << -5 << 2 << "ab";
    QTest::newRow("Substr beyond") << "Substr" << "abc" << 4 << 1 << "";
    QTest::newRow("Substr negative count") << "Substr" << "abc" << 2 << -1 << "";
    QTest::newRow("Substr past end") << "Substr" << "abcdef" << 5 << 10 << "ef";
}

void TestFuncoesStrings::cutting()
{
    QFETCH(QString, routine);
    QFETCH(QString, s);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, expected);
    QString got;
    if (routine == "Left")
        got = Left(s, a);
    else if (routine == "Right")
        got = Right(s, a);
    else
        got = Substr(s, a, b);
    QCOMPARE(got, expected);
    QCOMPARE(Len(s), int(s.size()));
}

void TestFuncoesStrings::putAndStuff_data()
{
    QTest::addColumn<bool>("put");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("expected");
    QTest::newRow("PutStr inside") << true << "abcdef" << "XY" << 3 << "abXYef";
    QTest::newRow("PutStr runs past end") << true << "abc" << "XY" << 3 << "abXY";
    QTest::newRow("PutStr far beyond: appended") << true << "abc" << "XY" << 7 << "abcXY";
    QTest::newRow("PutStr just beyond") << true << "abc" << "XY" << 4 << "abcXY";
    QTest::newRow("PutStr position 0: in front") << true << "abc" << "XY" << 0 << "XYabc";
    QTest::newRow("PutStr empty sub") << true << "abc" << "" << 2 << "abc";
    QTest::newRow("Stuff inside") << false << "abc" << "X" << 2 << "aXbc";
    QTest::newRow("Stuff position 0") << false << "abc" << "X" << 0 << "Xabc";
    QTest::newRow("Stuff beyond") << false << "abc" << "X" << 10 << "abcX";
}

void TestFuncoesStrings::putAndStuff()
{
    QFETCH(bool, put);
    QFETCH(QString, s);
    QFETCH(QString, sub);
    QFETCH(int, pos);
    QFETCH(QString, expected);
    const QString before = s;
    QCOMPARE(put ? PutStr(s, sub, pos) : Stuff(s, sub, pos), expected);
    QCOMPARE(s, before);
}

void TestFuncoesStrings::upper()
{
    // Shared text: the other holders keep their value.
    const QString original = QStringLiteral("ação");
    QString shared = original;
    QCOMPARE(Upper(shared), QStringLiteral("AçãO"));
    QCOMPARE(shared, QStringLiteral("ação"));
    QCOMPARE(original, QStringLiteral("ação"));
    QCOMPARE(Upper(QStringLiteral("abc-xyz 09 ÿ")), QStringLiteral("ABC-XYZ 09 ÿ"));
    // The result ends before the first NUL.
    QString withNul = QStringLiteral("ab");
    withNul += QChar(0);
    withNul += QStringLiteral("cd");
    QCOMPARE(Upper(withNul), QStringLiteral("AB"));
    QCOMPARE(Upper(QString()), QString());
}

void TestFuncoesStrings::noTrailZeros_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("decimal") << "12,500" << "12,5";
    QTest::newRow("integer") << "100" << "1";
    QTest::newRow("zeros") << "000" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no zero") << "1,25" << "1,25";
    QTest::newRow("inner zeros kept") << "1002" << "1002";
}

void TestFuncoesStrings::noTrailZeros()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(NoTrailZeros(s), expected);
}

void TestFuncoesStrings::at_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<int>("expected");
    QTest::newRow("found") << "banana" << "an" << 2;
    QTest::newRow("empty sub") << "banana" << "" << 0;
    QTest::newRow("empty text") << "" << "a" << 0;
    QTest::newRow("absent") << "banana" << "x" << 0;
    QTest::newRow("case significant") << "Banana" << "b" << 0;
    QTest::newRow("accent significant") << "ação" << "a" << 1;
    QTest::newRow("accent significant 2") << "çã" << "a" << 0;
    QTest::newRow("whole") << "abc" << "abc" << 1;
    QTest::newRow("longer sub") << "ab" << "abc" << 0;
}

void TestFuncoesStrings::at()
{
    QFETCH(QString, s);
    QFETCH(QString, sub);
    QFETCH(int, expected);
    QCOMPARE(AT(s, sub), expected);
}

void TestFuncoesStrings::emptyAndTrim_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("ltrim");
    QTest::addColumn<QString>("rtrim");
    QTest::addColumn<QString>("alltrim");
    QTest::newRow("space tab space") << " \t " << true << "" << "" << "";
    QTest::newRow("leading blank") << " x" << false << "x" << " x" << "x";
    QTest::newRow("empty") << "" << true << "" << "" << "";
    QTest::newRow("control characters are blanks") << QString("\x01" "a b\r\n") << false << "a b\r\n"
                                                   << QString("\x01" "a b") << "a b";
    QTest::newRow("no-break space is no blank") << QString::fromUtf16(u"\u00A0a\u00A0") << false << QString::fromUtf16(u"\u00A0a\u00A0")
                                                << QString::fromUtf16(u"\u00A0a\u00A0") << QString::fromUtf16(u"\u00A0a\u00A0");
}

void TestFuncoesStrings::emptyAndTrim()
{
    QFETCH(QString, s);
    QFETCH(bool, empty);
    QFETCH(QString, ltrim);
    QFETCH(QString, rtrim);
    QFETCH(QString, alltrim);
    QCOMPARE(Empty(s), empty);
    QCOMPARE(LTrim(s), ltrim);
    QCOMPARE(Rtrim(s), rtrim);
    QCOMPARE(AllTrim(s), alltrim);
}

void TestFuncoesStrings::asc()
{
    QCOMPARE(ASC(QByteArray()), 0);
    QCOMPARE(ASC(QByteArray("A")), 65);
    QCOMPARE(ASC(QByteArray("\xE7x")), 0xE7);
    QCOMPARE(ASC(""), 0);
    QCOMPARE(ASC("A"), 65);
    // A text goes through the ANSI code page first.
    QCOMPARE(ASC(QStringLiteral("ção")), 0xE7);
    QCOMPARE(ASC(QString(QChar(0x20AC))), 0x80);
}

void TestFuncoesStrings::replicate()
{
    QCOMPARE(Replicate(QLatin1Char('*'), 3), QStringLiteral("***"));
    QCOMPARE(Replicate(QLatin1Char('*'), 0), QString());
    QCOMPARE(Replicate(QLatin1Char('*'), -4), QString());
    QCOMPARE(Repete(QChar(0x00E7), 2), QStringLiteral("çç"));
    QCOMPARE(Spaces(4), QStringLiteral("    "));
    QCOMPARE(Spaces(-1), QString());
}

void TestFuncoesStrings::padding_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padl right-aligns") << "padl" << "12" << 5 << 0 << "   12";
    QTest::newRow("padl trailing blanks not made up") << "padl" << "ab  " << 4 << 0 << "ab";
    QTest::newRow("padl cuts") << "padl" << "abcdef" << 3 << 0 << "abc";
    QTest::newRow("padl 0") << "padl" << "abc" << 0 << 0 << "";
    QTest::newRow("padl negative") << "padl" << "abc" << -3 << 0 << "";
    QTest::newRow("padl leading blanks") << "padl" << "  ab" << 6 << 0 << "  ab";
    QTest::newRow("padr trims") << "padr" << "  ab" << 5 << 0 << "ab   ";
    QTest::newRow("padr cuts") << "padr" << "abcdef" << 3 << 0 << "abc";
    QTest::newRow("padr 0") << "padr" << "abc" << 0 << 0 << "";
    QTest::newRow("padr negative") << "padr" << "abc" << -1 << 0 << "";
    QTest::newRow("padr blanks only") << "padr" << " \t " << 3 << 0 << "   ";
    QTest::newRow("padr cut then trim") << "padr" << "ab cd" << 3 << 0 << "ab ";
    QTest::newRow("PadC even") << "PadC" << "ab" << 5 << 2 << " ab  ";
    QTest::newRow("Pad center odd") << "Pad" << "abc" << 6 << 2 << "  abc ";
    QTest::newRow("Pad center empty") << "Pad" << "" << 3 << 2 << "   ";
    QTest::newRow("Pad right cuts trimmed") << "Pad" << "  ab  " << 2 << 1 << "ab";
    QTest::newRow("Pad right") << "Pad" << "ab" << 4 << 1 << "  ab";
    QTest::newRow("Pad left") << "Pad" << " ab" << 4 << 0 << "ab  ";
    QTest::newRow("Pad cuts") << "Pad" << "abcdef" << 4 << 0 << "abcd";
    QTest::newRow("Pad 0") << "Pad" << "abc" << 0 << 2 << "";
}

void TestFuncoesStrings::padding()
{
    QFETCH(QString, routine);
    QFETCH(QString, s);
    QFETCH(int, n);
    QFETCH(int, alignment);
    QFETCH(QString, expected);
    QString got;
    if (routine == "padl")
        got = padl(s, n);
    else if (routine == "padr")
        got = padr(s, n);
    else if (routine == "PadC")
        got = PadC(s, n);
    else
        got = Pad(s, n, rtl::TAlignment(alignment));
    QCOMPARE(got, expected);
}

void TestFuncoesStrings::padOddAlignmentTerminates()
{
    // A value outside the enumeration adds nothing (and does not loop).
    QCOMPARE(Pad(QStringLiteral(" ab "), 6, rtl::TAlignment(7)), QStringLiteral("ab"));
}

void TestFuncoesStrings::alinha_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("stars") << "abc" << 5 << 2 << "abc *******";
    QTest::newRow("no room") << "abcdef" << 2 << 2 << "abcdef ";
    QTest::newRow("exact") << "abcd" << 2 << 2 << "abcd ";
    QTest::newRow("negative product") << "ab" << -2 << 3 << "ab ";
}

void TestFuncoesStrings::alinha()
{
    QFETCH(QString, s);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, expected);
    QCOMPARE(Alinha(s, a, b), expected);
}

void TestFuncoesStrings::buscaDireita_data()
{
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("expected");
    QTest::newRow("last") << "a" << "banana" << 6;
    QTest::newRow("two characters never match") << "an" << "banana" << 0;
    QTest::newRow("empty never matches") << "" << "banana" << 0;
    QTest::newRow("absent") << "x" << "banana" << 0;
    QTest::newRow("first") << "b" << "banana" << 1;
    QTest::newRow("empty text") << "a" << "" << 0;
}

void TestFuncoesStrings::buscaDireita()
{
    QFETCH(QString, c);
    QFETCH(QString, s);
    QFETCH(int, expected);
    QCOMPARE(BuscaDireita(c, s), expected);
}

void TestFuncoesStrings::buscaTroca_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("repl");
    QTest::addColumn<QString>("expected");
    QTest::newRow("remove points") << "1.234.567" << "." << "" << "1234567";
    QTest::newRow("adjacent: only the first") << "a..b" << "." << "" << "a.b";
    QTest::newRow("one for one") << "a,b,c" << "," << ";" << "a;b;c";
    QTest::newRow("longer: inserted examined before L") << "a.b" << "." << ".." << "a...b";
    QTest::newRow("longer: tail beyond L not examined") << "a.b." << "." << "xx" << "axxb.";
    QTest::newRow("longer old never matches") << "a..b" << ".." << "" << "a..b";
    QTest::newRow("empty old never matches") << "ab" << "" << "x" << "ab";
    QTest::newRow("empty text") << "" << "." << "x" << "";
}

void TestFuncoesStrings::buscaTroca()
{
    QFETCH(QString, s);
    QFETCH(QString, old);
    QFETCH(QString, repl);
    QFETCH(QString, expected);
    QCOMPARE(BuscaTroca(s, old, repl), expected);
}

void TestFuncoesStrings::retiraPonto_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cpf") << "123.456.789-09" << "12345678909";
    QTest::newRow("date and words") << "12/05/2010 x,y" << "12052010xy";
    QTest::newRow("other punctuation kept") << "a;b:c_d" << "a;b:c_d";
    QTest::newRow("empty") << "" << "";
}

void TestFuncoesStrings::retiraPonto()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(RetiraPonto(s), expected);
}

QTEST_GUILESS_MAIN(TestFuncoesStrings)
#include "tst_funcoes_strings.moc"
