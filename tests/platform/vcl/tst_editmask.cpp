// The edit-mask engine without a widget: keystrokes, text in and out,
// validation.
#include "EditMask.h"
#include "FormatSettings.h"

#include <QTest>

using namespace vcl;

namespace {

/// Plays keystrokes on the engine. Plain characters are typed; tokens in
/// braces: {BS} {DEL} {L} {R} {HOME} {END} {CUT} {SEL start,length}
/// {PASTE text}.
void play(TEditMaskEngine &e, const QString &keys)
{
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i] != u'{') {
            e.InputChar(keys[i]);
            continue;
        }
        const int close = int(keys.indexOf(u'}', i));
        const QString token = keys.mid(i + 1, close - i - 1);
        i = close;
        if (token == QLatin1String("BS"))
            e.Backspace();
        else if (token == QLatin1String("DEL"))
            e.Delete();
        else if (token == QLatin1String("L"))
            e.MoveLeft();
        else if (token == QLatin1String("R"))
            e.MoveRight();
        else if (token == QLatin1String("HOME"))
            e.Home();
        else if (token == QLatin1String("END"))
            e.End();
        else if (token == QLatin1String("CUT"))
            e.Cut();
        else if (token.startsWith(QLatin1String("SEL "))) {
            const QStringList parts = token.mid(4).split(u',');
            e.SetSelection(parts[0].toInt(), parts[1].toInt());
        } else if (token.startsWith(QLatin1String("PASTE ")))
            e.Paste(token.mid(6));
        else
            qFatal("unknown token %s", qPrintable(token));
    }
}

const QString kDate = QStringLiteral("!99/99/9999;1;_");
const QString kCpf = QStringLiteral("999.999.999-99;0;_");

} // namespace

class TstEditMask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { rtl::FormatSettings() = rtl::BrazilianFormatSettings(); }
    void keystrokes_data();
    void keystrokes();
    void refusedKeyChangesNothing();
    void setText_data();
    void setText();
    void editTextRoundTrip();
    void maskFields_data();
    void maskFields();
    void separatorsFollowSettings();
    void validate_data();
    void validate();
    void validateRaises();
    void maskChangeKeepsText();
    void unmasked();
};

void TstEditMask::keystrokes_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");

    QTest::newRow("date, digits skip the separators") << kDate << "05012012" << "05/01/2012" << "05/01/2012" << 10;
    QTest::newRow("date, separator typed early") << kDate << "5/1/12" << "5_/1_/12__" << "5 /1 /12  " << 8;
    QTest::newRow("date, separator after a full field") << kDate << "12/03/2024" << "12/03/2024" << "12/03/2024" << 10;
    QTest::newRow("letters refused in digits") << kDate << "ab-" << "__/__/____" << "  /  /    " << 0;
    QTest::newRow("backspace in a field") << kDate << "12{BS}" << "1_/__/____" << "1 /  /    " << 1;
    QTest::newRow("backspace over a separator") << kDate << "123{BS}{BS}" << "1_/__/____" << "1 /  /    " << 1;
    QTest::newRow("left skips the separator") << kDate << "12{L}9" << "19/__/____" << "19/  /    " << 3;
    QTest::newRow("right skips the separator") << kDate << "{R}{R}7" << "__/7_/____" << "  /7 /    " << 4;
    QTest::newRow("home then delete") << kDate << "123{HOME}{DEL}" << "_2/3_/____" << " 2/3 /    " << 0;
    QTest::newRow("nothing typed past the end") << kDate << "{END}1" << "__/__/____" << "  /  /    " << 10;
    QTest::newRow("selection replaced") << kDate << "05012012{SEL 3,2}7" << "05/7_/2012" << "05/7 /2012" << 4;
    QTest::newRow("selection cut") << kDate << "05012012{SEL 0,3}{CUT}" << "__/01/2012" << "  /01/2012" << 0;
    QTest::newRow("cpf without literals") << kCpf << "12345678909" << "123.456.789-09" << "12345678909" << 14;
    QTest::newRow("cpf pasted with literals") << kCpf << "{PASTE 123.456.789-09}" << "123.456.789-09" << "12345678909" << 14;
    QTest::newRow("paste skips what no position takes") << kCpf << "{PASTE 12a3}" << "123.___.___-__" << "123" << 4;
    QTest::newRow("case conversion") << ">LL<ll;1;_" << "abCD" << "ABcd" << "ABcd" << 4;
    QTest::newRow("case as typed after <>") << ">L<>L;1;_" << "aB" << "AB" << "AB" << 2;
    QTest::newRow("escaped mask character") << "\\999;1;_" << "12" << "912" << "912" << 3;
    QTest::newRow("own blank character") << "999;1;*" << "1" << "1**" << "1  " << 1;
    QTest::newRow("space skips an optional position") << "99-99;1;_" << "1 2" << "1_-2_" << "1 -2 " << 4;
    QTest::newRow("space kept in a required any position") << "CCC;1;_" << "a b" << "a b" << "a b" << 3;
    QTest::newRow("required letters refuse digits") << "LL;1;_" << "a1b" << "ab" << "ab" << 2;
    QTest::newRow("sign position") << "#99;1;_" << "-12" << "-12" << "-12" << 3;
    QTest::newRow("alphanumeric, literals left out of Text") << "aaa;0;_" << "a1-" << "a1_" << "a1" << 2;
}

void TstEditMask::keystrokes()
{
    QFETCH(QString, mask);
    QFETCH(QString, keys);
    TEditMaskEngine e(mask);
    play(e, keys);
    QTEST(e.EditText(), "editText");
    QTEST(e.Text(), "text");
    QTEST(e.Caret(), "caret");
}

void TstEditMask::refusedKeyChangesNothing()
{
    // A refused key leaves the text and a selection as they were.
    TEditMaskEngine e(kDate);
    play(e, QStringLiteral("05012012{SEL 3,2}"));
    QVERIFY(!e.InputChar(u'x'));
    QCOMPARE(e.EditText(), QStringLiteral("05/01/2012"));
    QCOMPARE(e.SelStart(), 3);
    QCOMPARE(e.SelLength(), 2);
    // The blank character is never data.
    TEditMaskEngine any(QStringLiteral("CC;1;_"));
    QVERIFY(!any.InputChar(u'_'));
    QCOMPARE(any.EditText(), QStringLiteral("__"));
}

void TstEditMask::setText_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("text");

    QTest::newRow("date") << kDate << "05/01/2012" << "05/01/2012" << "05/01/2012";
    QTest::newRow("empty date") << kDate << "" << "__/__/____" << "  /  /    ";
    QTest::newRow("empty date text back") << kDate << "  /  /    " << "__/__/____" << "  /  /    ";
    QTest::newRow("right aligned with !") << "!999;0;_" << "12" << "_12" << "12";
    QTest::newRow("left aligned without !") << "999;0;_" << "12" << "12_" << "12";
    QTest::newRow("cpf digits") << kCpf << "12345678909" << "123.456.789-09" << "12345678909";
    QTest::newRow("cpf saved with literals") << "999.999.999-99;1;_" << "123.456.789-09" << "123.456.789-09"
                                             << "123.456.789-09";
    QTest::newRow("saved literals absent from the value") << "999.999.999-99;1;_" << "12345678909"
                                                          << "123.456.789-09" << "123.456.789-09";
    QTest::newRow("character refused stays blank") << "LLL;1;_" << "a1b" << "a_b" << "a b";
    QTest::newRow("case applied") << ">lll;1;_" << "abc" << "ABC" << "ABC";
    QTest::newRow("longer value cut") << "99;1;_" << "12345" << "12" << "12";
}

void TstEditMask::setText()
{
    QFETCH(QString, mask);
    QFETCH(QString, value);
    TEditMaskEngine e(mask);
    e.SetText(value);
    QTEST(e.EditText(), "editText");
    QTEST(e.Text(), "text");
    QCOMPARE(TEditMaskEngine::FormatMaskText(mask, value), e.Text());
}

void TstEditMask::editTextRoundTrip()
{
    TEditMaskEngine e(kDate);
    e.SetEditText(QStringLiteral("1_/0a/2x12"));
    QCOMPARE(e.EditText(), QStringLiteral("1_/0_/2_12"));
    TEditMaskEngine f(kDate);
    f.SetEditText(e.EditText());
    QCOMPARE(f.EditText(), e.EditText());
    QCOMPARE(f.EmptyEditText(), QStringLiteral("__/__/____"));
    QVERIFY(!f.IsEmpty());
    f.Clear();
    QVERIFY(f.IsEmpty());
}

void TstEditMask::maskFields_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("saveLiterals");
    QTest::addColumn<QString>("blank");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("length");

    QTest::newRow("mask only") << "99-99" << true << "_" << false << 5;
    QTest::newRow("all three fields") << "!99/99/9999;1;_" << true << "_" << true << 10;
    QTest::newRow("no literals, star") << "999;0;*" << false << "*" << false << 3;
    QTest::newRow("empty fields keep defaults") << "999;;" << true << "_" << false << 3;
    QTest::newRow("escaped field separator") << "9\\;9;0; " << false << " " << false << 3;
}

void TstEditMask::maskFields()
{
    QFETCH(QString, mask);
    TEditMaskEngine e(mask);
    QTEST(e.SaveLiterals(), "saveLiterals");
    QTEST(QString(e.BlankChar()), "blank");
    QTEST(e.Reverse(), "reverse");
    QTEST(e.Length(), "length");
}

void TstEditMask::separatorsFollowSettings()
{
    rtl::TFormatSettings &fs = rtl::FormatSettings();
    const rtl::TFormatSettings saved = fs;
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u'.';
    TEditMaskEngine e(QStringLiteral("99/99 99:99;1;_"));
    fs = saved;
    QCOMPARE(e.EmptyEditText(), QStringLiteral("__-__ __.__"));
    QVERIFY(e.IsLiteral(2));
    QVERIFY(e.IsLiteral(8));
}

void TstEditMask::validate_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("errorPos");

    QTest::newRow("required digit missing") << "000;1;_" << "12" << false << 2;
    QTest::newRow("required digits filled") << "000;1;_" << "123" << true << -1;
    QTest::newRow("optional positions may stay blank") << kDate << "" << true << -1;
    QTest::newRow("first missing after a literal") << "LL-00;1;_" << "ab1" << false << 4;
    QTest::newRow("hole in the middle") << "000;1;_" << "123{SEL 1,1}{DEL}" << false << 1;
}

void TstEditMask::validate()
{
    QFETCH(QString, mask);
    QFETCH(QString, keys);
    TEditMaskEngine e(mask);
    play(e, keys);
    int pos = -1;
    QTEST(e.Validate(&pos), "valid");
    QTEST(pos, "errorPos");
}

void TstEditMask::validateRaises()
{
    TEditMaskEngine e(QStringLiteral("00/00;1;_"));
    play(e, QStringLiteral("1"));
    try {
        e.ValidateOrRaise();
        QFAIL("no exception");
    } catch (const EDBEditError &err) {
        QCOMPARE(err.Message(), QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
    }
    play(e, QStringLiteral("234"));
    e.ValidateOrRaise();
}

void TstEditMask::maskChangeKeepsText()
{
    TEditMaskEngine e(QStringLiteral("999;0;_"));
    e.SetText(QStringLiteral("12"));
    e.SetMask(QStringLiteral("99-9;0;_"));
    QCOMPARE(e.EditText(), QStringLiteral("12-_"));
    e.SetMask(QString());
    QVERIFY(!e.IsMasked());
    QCOMPARE(e.Text(), QStringLiteral("12"));
}

void TstEditMask::unmasked()
{
    TEditMaskEngine e;
    QVERIFY(!e.IsMasked());
    e.SetText(QStringLiteral("free text"));
    QCOMPARE(e.EditText(), QStringLiteral("free text"));
    QVERIFY(!e.InputChar(u'x'));
    QVERIFY(e.Validate());
}

QTEST_APPLESS_MAIN(TstEditMask)
#include "tst_editmask.moc"
