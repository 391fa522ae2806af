// Registry-number checks over views, with a cross-check against python3-stdnum.
#include "DocumentCheck.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace rtl;

// Declaring DocError as a metatype lets it travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(rtl::DocError)

class TestRtlDocumentCheck : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void parseText_data();
    void parseText();
    void crossCheckStdnum();
    void punctuation_data();
    void punctuation();
    void blankPattern();
    void patternEditMask();
};

// Each row gives a checker kind, a text, the error expected, and the check digits expected in
// DocCheck::check. The check column is left empty where no check digits can be computed.
void TestRtlDocumentCheck::check_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DocError>("error");
    QTest::addColumn<QString>("check"); // right check digits, when computable

    QTest::newRow("cpf ok") << "cpf" << "12345678909" << DocError::None << "09";
    // A number made of one repeated digit passes when its check digits agree.
    QTest::newRow("cpf repeated digits") << "cpf" << "11111111111" << DocError::None << "11";
    // Even when the given check digits are wrong, check reports the right ones ("09"), not the
    // ones written in the text.
    QTest::newRow("cpf wrong digits") << "cpf" << "12345678910" << DocError::CheckDigits << "09";
    QTest::newRow("cpf short") << "cpf" << "1234567890" << DocError::Length << "";
    QTest::newRow("cpf long") << "cpf" << "123456789090" << DocError::Length << "";
    QTest::newRow("cpf letter") << "cpf" << "1234567890A" << DocError::Character << "";
    QTest::newRow("cpf blank") << "cpf" << "12345 78909" << DocError::Character << "";
    // Check functions do not strip punctuation. When both the length and the characters are wrong,
    // as in this 14-character text, Length is the error reported.
    QTest::newRow("cpf punctuated") << "cpf" << "123.456.789-09" << DocError::Length << "";
    QTest::newRow("cnpj ok") << "cnpj" << "11222333000181" << DocError::None << "81";
    QTest::newRow("cnpj wrong") << "cnpj" << "11222333000182" << DocError::CheckDigits << "81";
    // The same text passes CheckCNPJAlnum in the next row; CheckCNPJ accepts digits only.
    QTest::newRow("cnpj letters refused") << "cnpj" << "12ABC34501DE35" << DocError::Character << "";
    QTest::newRow("alnum official 1") << "alnum" << "12ABC34501DE35" << DocError::None << "35";
    QTest::newRow("alnum official 2") << "alnum" << "AA345678000A29" << DocError::None << "29";
    // A CNPJ made only of digits gets the same check digits (81) from both CNPJ checkers.
    QTest::newRow("alnum numeric") << "alnum" << "11222333000181" << DocError::None << "81";
    QTest::newRow("alnum wrong") << "alnum" << "12ABC34501DE36" << DocError::CheckDigits << "35";
    QTest::newRow("alnum lower case") << "alnum" << "12abc34501de35" << DocError::Character << "";
    // Letters are accepted only outside the two check-digit places, and only in upper case, as the
    // lower-case row shows.
    QTest::newRow("alnum letter check digit") << "alnum" << "12ABC34501DE3A" << DocError::Character << "";
    // PIS has a single check digit, so only one character of check is compared.
    QTest::newRow("pis ok") << "pis" << "12345678900" << DocError::None << "0";
    QTest::newRow("pis ok 2") << "pis" << "12000000004" << DocError::None << "4";
    QTest::newRow("pis wrong") << "pis" << "12345678901" << DocError::CheckDigits << "0";
    QTest::newRow("pis short") << "pis" << "1234567890" << DocError::Length << "";
    QTest::newRow("cei ok") << "cei" << "123456789803" << DocError::None << "3";
    QTest::newRow("cei 11th digit 1") << "cei" << "123456789013" << DocError::Rule << "";
    QTest::newRow("cei leading zeros") << "cei" << "003456789809" << DocError::Rule << "";
    QTest::newRow("cei 13 digits") << "cei" << "1234567898030" << DocError::Length << "";
}

void TestRtlDocumentCheck::check()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(DocError, error);
    QFETCH(QString, check);
    // Every text is checked twice, once through a std::string_view over its Latin-1 bytes and once
    // through a QStringView, and the two overloads must give the same result. All test texts are
    // ASCII, so toLatin1 loses nothing.
    const QByteArray latin = text.toLatin1();
    const std::string_view narrow(latin.constData(), size_t(latin.size()));
    DocCheck a, b;
    if (kind == "cpf") {
        a = CheckCPF(narrow);
        b = CheckCPF(QStringView(text));
    } else if (kind == "cnpj") {
        a = CheckCNPJ(narrow);
        b = CheckCNPJ(QStringView(text));
    } else if (kind == "alnum") {
        a = CheckCNPJAlnum(narrow);
        b = CheckCNPJAlnum(QStringView(text));
    } else if (kind == "pis") {
        a = CheckPIS(narrow);
        b = CheckPIS(QStringView(text));
    } else {
        a = CheckCEI(narrow);
        b = CheckCEI(QStringView(text));
    }
    QCOMPARE(a.error, error);
    QCOMPARE(b.error, error);
    // ok() must hold exactly when the error is None.
    QCOMPARE(a.ok(), error == DocError::None);
    if (!check.isEmpty()) {
        // Only as many characters as the expected string holds are read from check, so it does not
        // need a terminating null.
        QCOMPARE(QString::fromLatin1(a.check, check.size()), check);
        QCOMPARE(QString::fromLatin1(b.check, check.size()), check);
    }
}

void TestRtlDocumentCheck::parseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("alnum");
    // ParseDocText tells a CPF from a CNPJ by the text alone and writes the bare characters,
    // without punctuation or blanks, into the caller's buffer.
    QTest::addColumn<int>("kind"); // 0 none, 1 CPF, 2 CNPJ
    QTest::addColumn<QString>("bare");

    QTest::newRow("bare cpf") << "12345678909" << false << 1 << "12345678909";
    QTest::newRow("masked cpf") << "123.456.789-09" << false << 1 << "12345678909";
    // Blanks around the number, including tab and carriage return, are dropped; blanks inside it
    // are not (see "inner blank").
    QTest::newRow("blanks around") << " \t123.456.789-09 \r" << false << 1 << "12345678909";
    QTest::newRow("bare cnpj") << "11222333000181" << false << 2 << "11222333000181";
    QTest::newRow("masked cnpj") << "11.222.333/0001-81" << false << 2 << "11222333000181";
    QTest::newRow("trailing word") << "111.444.777-35 lixo" << false << 0 << "";
    QTest::newRow("extra digits") << "11.222.333/0001-81999" << false << 0 << "";
    // A masked text must carry the full punctuation of its pattern; a partial or different set of
    // marks makes the text unrecognised.
    QTest::newRow("partial punctuation") << "123456789-09" << false << 0 << "";
    QTest::newRow("wrong punctuation") << "123,456,789-09" << false << 0 << "";
    QTest::newRow("inner blank") << "123 456 789 09" << false << 0 << "";
    QTest::newRow("13 digits") << "1234567890123" << false << 0 << "";
    QTest::newRow("empty") << "" << false << 0 << "";
    // Letters are accepted only when the alnum flag is set, and even then only for a CNPJ: an
    // 11-character text stays digits-only.
    QTest::newRow("alnum refused") << "12.ABC.345/01DE-35" << false << 0 << "";
    QTest::newRow("alnum masked") << "12.ABC.345/01DE-35" << true << 2 << "12ABC34501DE35";
    QTest::newRow("alnum bare") << "AA345678000A29" << true << 2 << "AA345678000A29";
    QTest::newRow("alnum cpf stays digits") << "1234567890A" << true << 0 << "";
}

void TestRtlDocumentCheck::parseText()
{
    QFETCH(QString, text);
    QFETCH(bool, alnum);
    QFETCH(int, kind);
    QFETCH(QString, bare);
    const QByteArray latin = text.toLatin1();
    // 14 bytes fit the longest bare form, a CNPJ. The result is not null-terminated, so it is read
    // with the size ParseDocText returns, and only when a kind was found.
    char out1[14], out2[14];
    const DocText a = ParseDocText(std::string_view(latin.constData(), size_t(latin.size())), out1, alnum);
    const DocText b = ParseDocText(QStringView(text), out2, alnum);
    QCOMPARE(int(a.kind), kind);
    QCOMPARE(int(b.kind), kind);
    if (kind) {
        QCOMPARE(QString::fromLatin1(out1, a.size), bare);
        QCOMPARE(QString::fromLatin1(out2, b.size), bare);
    }
}

void TestRtlDocumentCheck::crossCheckStdnum()
{
    // Random numbers, half of them with their right check digits: our verdict
    // against python3-stdnum's (which also refuses one repeated digit).
    QRandomGenerator rng(20261213);
    QStringList lines;
    QList<bool> ours;
    for (int i = 0; i < 4000; ++i) {
        const bool isCpf = i % 2 == 0;
        const int n = isCpf ? 11 : 14;
        QString s;
        for (int k = 0; k < n; ++k)
            s += QChar(u'0' + rng.bounded(10));
        // For about half the numbers the last two places are overwritten with the check digits our
        // own checker computes. The rest keep random digits, which are mostly wrong, so both
        // verdicts get tested.
        if (rng.bounded(2)) {
            const DocCheck c = isCpf ? CheckCPF(QStringView(s)) : CheckCNPJ(QStringView(s));
            s[n - 2] = QLatin1Char(c.check[0]);
            s[n - 1] = QLatin1Char(c.check[1]);
        }
        // A number made of one repeated digit is dropped: CheckCPF accepts it when its check
        // digits agree (the "cpf repeated digits" row), while the comment above says stdnum
        // refuses it, so the two verdicts would differ.
        if (s.count(s[0]) == n)
            continue;
        lines << (isCpf ? QStringLiteral("cpf ") : QStringLiteral("cnpj ")) + s;
        ours << (isCpf ? CheckCPF(QStringView(s)).ok() : CheckCNPJ(QStringView(s)).ok());
    }
    QProcess py;
    // The inline script reads one "kind number" line at a time from standard input and writes "1"
    // or "0" per line, so the output lines match the input lines by index.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys\n"
                             "from stdnum.br import cpf, cnpj\n"
                             "for line in sys.stdin:\n"
                             "    kind, number = line.split()\n"
                             "    ok = (cpf if kind == 'cpf' else cnpj).is_valid(number)\n"
                             "    sys.stdout.write('1\\n' if ok else '0\\n')\n")});
    QVERIFY2(py.waitForStarted(), "python3 is missing (Debian package python3-stdnum)");
    py.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n');
    // Closing the write channel ends the script's stdin loop; without it the script would keep
    // waiting and waitForFinished would run into its two-minute limit.
    py.closeWriteChannel();
    QVERIFY(py.waitForFinished(120000));
    QVERIFY2(py.exitCode() == 0,
             qPrintable(QStringLiteral("python3-stdnum failed (Debian package python3-stdnum): ") +
                        QString::fromLocal8Bit(py.readAllStandardError())));
    // The trailing newline of the output leaves an empty last element after split, hence the >=
    // test rather than ==.
    const QList<QByteArray> theirs = py.readAllStandardOutput().split('\n');
    QVERIFY(theirs.size() >= lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2((theirs[i] == "1") == ours[i], qPrintable(lines[i]));
}

namespace {
// KeepSlots of the pattern given by its text.
void keepSlots(QString &text, const QByteArray &pattern)
{
    // KeepSlots takes the pattern as a template argument, so a pattern chosen at run time is
    // matched by its bytes to one of the four constants. Any other pattern is treated as the CEI
    // one.
    if (pattern == rtl::kCpfPattern)
        rtl::KeepSlots<rtl::kCpfPattern>(text);
    else if (pattern == rtl::kCnpjPattern)
        rtl::KeepSlots<rtl::kCnpjPattern>(text);
    else if (pattern == rtl::kPisPattern)
        rtl::KeepSlots<rtl::kPisPattern>(text);
    else
        rtl::KeepSlots<rtl::kCeiPattern>(text);
}
} // namespace

void TestRtlDocumentCheck::punctuation_data()
{
    // In a pattern each '9' is a slot for one character and every other character is a mark copied
    // as it stands. Slots also take letters, as the alphanumeric CNPJ row shows.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("bare");
    QTest::addColumn<QString>("punctuated");
    const QString cpf = QString::fromLatin1(rtl::kCpfPattern), cnpj = QString::fromLatin1(rtl::kCnpjPattern);
    QTest::newRow("CPF") << cpf << "12345678909" << "123.456.789-09";
    QTest::newRow("CNPJ") << cnpj << "12345678000195" << "12.345.678/0001-95";
    QTest::newRow("alphanumeric CNPJ") << cnpj << "12ABC34501DE35" << "12.ABC.345/01DE-35";
    QTest::newRow("PIS") << QString::fromLatin1(rtl::kPisPattern) << "12056412547" << "120.56412.54-7";
    QTest::newRow("CEI") << QString::fromLatin1(rtl::kCeiPattern) << "111111111192" << "11.111.11111/92";
    // Too few characters leave slots empty, the marks stay; too many are left out.
    QTest::newRow("short") << cpf << "1234" << "123.4.-";
    QTest::newRow("empty") << cnpj << "" << "../-";
    QTest::newRow("long") << cpf << "123456789091234" << "123.456.789-09";
}

// The one punctuation routine, its inverse, and the empty masked form.
void TestRtlDocumentCheck::punctuation()
{
    QFETCH(QString, pattern);
    QFETCH(QString, bare);
    QFETCH(QString, punctuated);
    const QByteArray p = pattern.toLatin1();
    // The QString overload returns the text. The byte overload below writes into buf and returns
    // the length written; 32 bytes is more than the longest punctuated row here.
    QCOMPARE(rtl::Punctuate(bare, p.constData()), punctuated);
    char buf[32];
    const QByteArray bytes = bare.toLatin1();
    const int n = rtl::Punctuate(bytes.constData(), size_t(bytes.size()), p.constData(), buf);
    QCOMPARE(QString::fromLatin1(buf, n), punctuated);
    // The round trip is checked only when every slot was filled. KeepSlots then gives back the
    // first slot-count characters of the bare text; for the "long" row these are its first 11
    // characters.
    if (bare.size() >= pattern.count(QLatin1Char('9'))) {
        QString back = punctuated;
        keepSlots(back, p);
        QCOMPARE(back, bare.left(back.size()));
        QCOMPARE(back.size(), pattern.count(QLatin1Char('9')));
    }
    // Whatever stands at the marks' places is skipped.
    QString other = punctuated;
    // Each mark position is overwritten with 'x'. KeepSlots must choose characters by position in
    // the pattern, not by their kind.
    for (qsizetype i = 0; i < other.size() && i < pattern.size(); ++i)
        if (pattern[i] != QLatin1Char('9'))
            other[i] = QLatin1Char('x');
    QString kept = other;
    keepSlots(kept, p);
    QString expected = punctuated;
    keepSlots(expected, p);
    QCOMPARE(kept, expected);
    // A text shorter than the pattern keeps the slots it reaches.
    if (punctuated.size() == pattern.size()) {
        QString part = punctuated.left(5);
        keepSlots(part, p);
        QCOMPARE(part, QString(punctuated.left(5)).remove(QRegularExpression(QStringLiteral("[^0-9A-Z]"))));
    }
}

void TestRtlDocumentCheck::blankPattern()
{
    // Slots become blanks and marks are kept, giving the empty masked form of each pattern.
    QCOMPARE(rtl::BlankPattern(rtl::kCpfPattern), QStringLiteral("   .   .   -"));
    QCOMPARE(rtl::BlankPattern(rtl::kCnpjPattern), QStringLiteral("  .   .   /    -"));
}

void TestRtlDocumentCheck::patternEditMask()
{
    // Each mark is escaped with a backslash and each slot becomes '9'. Given 12, the first 12
    // slots become 'A' and the last two stay '9'.
    QCOMPARE(rtl::PatternEditMask(rtl::kCpfPattern), QStringLiteral("999\\.999\\.999\\-99"));
    QCOMPARE(rtl::PatternEditMask(rtl::kCnpjPattern), QStringLiteral("99\\.999\\.999\\/9999\\-99"));
    QCOMPARE(rtl::PatternEditMask(rtl::kCnpjPattern, 12), QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99"));
}

QTEST_GUILESS_MAIN(TestRtlDocumentCheck)
#include "tst_rtl_documentcheck.moc"
