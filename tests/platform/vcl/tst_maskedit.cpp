// The masked edit in a real (offscreen) window: typing, focus changes with
// valid and incomplete entries, Enter and Esc, the formatting rectangle, and
// form descriptions.
#include "FormDescription.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "Mask.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace vcl;

namespace {

/// A form with a masked edit, a plain edit after it, a default and a cancel
/// button, recording what happens.
struct Fixture {
    std::unique_ptr<TForm> form;
    TMaskEdit *mask = nullptr;
    TEdit *next = nullptr;
    TButton *ok = nullptr;
    TButton *cancel = nullptr;
    // Events in the order they happen: "exit", "change " plus Text, "next enter", "ok" and
    // "cancel", so tests can compare exact sequences.
    QStringList log;
    // Messages of exceptions that reach the application; an exception not derived from
    // rtl::Exception is recorded as "?".
    QStringList errors;

    explicit Fixture(const QString &editMask)
    {
        form.reset(new TForm(Application()));
        form->SetBounds(100, 100, 300, 160);
        mask = new TMaskEdit(form.get());
        mask->SetParent(form.get());
        mask->SetBounds(10, 10, 120, 21);
        mask->SetEditMask(editMask);
        next = new TEdit(form.get());
        next->SetParent(form.get());
        next->SetBounds(10, 40, 120, 21);
        ok = new TButton(form.get());
        ok->SetParent(form.get());
        ok->SetBounds(10, 80, 75, 25);
        // Return pressed in the form reaches this button, as enterReachesFormWhileIncomplete
        // checks.
        ok->SetDefault(true);
        cancel = new TButton(form.get());
        cancel->SetParent(form.get());
        cancel->SetBounds(100, 80, 75, 25);
        // Esc reaches this button only when the edit has nothing left to restore, as
        // escapeRestoresThenCancels checks.
        cancel->SetCancel(true);
        mask->OnExit = [this](TComponent *) { log << QStringLiteral("exit"); };
        mask->OnChange = [this](TComponent *) { log << QStringLiteral("change ") + mask->Text(); };
        next->OnEnter = [this](TComponent *) { log << QStringLiteral("next enter"); };
        ok->OnClick = [this](TComponent *) { log << QStringLiteral("ok"); };
        cancel->OnClick = [this](TComponent *) { log << QStringLiteral("cancel"); };
        // Validation errors raised when focus leaves the edit arrive here instead of escaping the
        // event loop, so tests read them from errors.
        Application()->OnException = [this](TComponent *, const std::exception *e) {
            auto *re = dynamic_cast<const rtl::Exception *>(e);
            errors << (re ? re->Message() : QStringLiteral("?"));
        };
    }
    // The application outlives each fixture and its handler captures this, so it is reset to keep
    // a later exception from calling into a destroyed fixture.
    ~Fixture() { Application()->OnException = nullptr; }

    // Shows and activates the form, focuses the masked edit and waits briefly for focus events; it
    // returns whether the edit really holds the focus, so tests stop early instead of typing into
    // nothing.
    bool show()
    {
        if (!testing::showActive(form.get()))
            return false;
        mask->SetFocus();
        QTest::qWait(10);
        return mask->Focused();
    }
    // The widget that QTest sends keys and clicks to.
    QWidget *w() const { return mask->Handle(); }
};

} // namespace

class TstMaskEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test, so every masked value below is read and written with these format
    // settings.
    void initTestCase() { rtl::FormatSettings() = rtl::BrazilianFormatSettings(); }
    void typingFollowsMask_data();
    void typingFollowsMask();
    void typingFiresOneChangePerKey();
    void leavingValidates_data();
    void leavingValidates();
    void mouseLeavingInvalidKeepsFocus();
    void unchangedIncompleteEntryLeaves();
    void enterReachesFormWhileIncomplete();
    void escapeRestoresThenCancels();
    void pasteThroughMask();
    void readOnlyRefusesTyping();
    void maskRemovedGivesPlainEdit();
    void textRectAndMargins();
    void formDescriptionRoundTrip();
    void screenshots();
};

// A mask has three parts split by ';': the pattern, a flag that keeps literals in Text when 1, and
// the blank character. In these rows EditText shows literals and '_' blanks, while Text shows
// blanks as spaces and, with flag 0, drops the literals, as the cpf row shows.
void TstMaskEdit::typingFollowsMask_data()
{
    QTest::addColumn<QString>("editMask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("text");

    const QString date = QStringLiteral("!99/99/9999;1;_");
    QTest::newRow("date digits") << date << "05012012" << QList<int>{} << "05/01/2012" << "05/01/2012";
    // The letter is skipped without taking a place, so 2 fills the second position: "12/__/____".
    QTest::newRow("letters refused") << date << "1a2" << QList<int>{} << "12/__/____" << "12/  /    ";
    // Backspace from after the 3 clears the 3, steps back over the slash and clears the 2.
    QTest::newRow("backspace") << date << "123" << QList<int>{Qt::Key_Backspace, Qt::Key_Backspace}
                               << "1_/__/____" << "1 /  /    ";
    QTest::newRow("home and delete") << date << "12" << QList<int>{Qt::Key_Home, Qt::Key_Delete}
                                     << "_2/__/____" << " 2/  /    ";
    // Two Lefts from after the 3 land before the 2, stepping over the slash, and the 8 overwrites
    // the 2 instead of being inserted.
    QTest::newRow("left then type") << date << "123" << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_8}
                                    << "18/3_/____" << "18/3 /    ";
    QTest::newRow("cpf without literals") << "999.999.999-99;0;_" << "12345678909" << QList<int>{}
                                          << "123.456.789-09" << "12345678909";
    // The '>' makes the letters that follow upper case.
    QTest::newRow("upper case") << ">LLL;1;_" << "abc" << QList<int>{} << "ABC" << "ABC";
}

void TstMaskEdit::typingFollowsMask()
{
    QFETCH(QString, editMask);
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    Fixture f(editMask);
    QVERIFY(f.show());
    QTest::keyClicks(f.w(), typed);
    for (int k : keys)
        QTest::keyClick(f.w(), Qt::Key(k));
    QTEST(f.mask->EditText(), "editText");
    QTEST(f.mask->Text(), "text");
    // The underlying line edit shows exactly the masked text, literals and blanks included.
    QCOMPARE(f.mask->LineEdit()->text(), f.mask->EditText());
    QVERIFY(f.mask->Modified());
}

void TstMaskEdit::typingFiresOneChangePerKey()
{
    // With literals not saved, Text holds only the digits typed so far; the refused x fires no
    // OnChange, so two accepted keys give two entries.
    Fixture f(QStringLiteral("99-99;0;_"));
    QVERIFY(f.show());
    QTest::keyClicks(f.w(), QStringLiteral("1x2"));
    QCOMPARE(f.log, QStringList({QStringLiteral("change 1"), QStringLiteral("change 12")}));
}

void TstMaskEdit::leavingValidates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaves");
    // Where the caret stands after a refused exit; -1 for rows where the exit succeeds.
    QTest::addColumn<int>("caret");

    // Mask 000-99: three required digits, two optional.
    QTest::newRow("complete") << "12345" << true << -1;
    QTest::newRow("required filled, optional blank") << "123" << true << -1;
    // The caret stays at 2, the first required position still blank.
    QTest::newRow("required missing") << "12" << false << 2;
    // The x is refused, 1 fills position 0, and the caret is left at 1.
    QTest::newRow("one digit after a refused key") << "x1" << false << 1;
}

void TstMaskEdit::leavingValidates()
{
    QFETCH(QString, typed);
    QFETCH(bool, leaves);
    Fixture f(QStringLiteral("000-99;1;_"));
    QVERIFY(f.show());
    QTest::keyClicks(f.w(), typed);
    // Clears the change entries from typing so that only events caused by Tab are compared.
    f.log.clear();
    QTest::keyClick(f.w(), Qt::Key_Tab);
    QTest::qWait(10);
    if (leaves) {
        QVERIFY(f.next->Focused());
        QCOMPARE(f.log, QStringList({QStringLiteral("exit"), QStringLiteral("next enter")}));
        QVERIFY(f.errors.isEmpty());
        return;
    }
    // The exception reaches the application; the edit keeps the focus and
    // neither OnExit nor the next control's OnEnter runs.
    QCOMPARE(f.errors, QStringList({QStringLiteral("Invalid input value.  Use escape key to abandon changes")}));
    QVERIFY(f.mask->Focused());
    QVERIFY(!f.next->Focused());
    QCOMPARE(f.log, QStringList());
    QTEST(f.mask->SelStart(), "caret");
    // Typing goes on in the edit; once complete, Tab leaves.
    QTest::keyClick(f.w(), Qt::Key_End);
    QTest::keyClick(f.w(), Qt::Key_Home);
    QTest::keyClicks(f.w(), QStringLiteral("987"));
    QTest::keyClick(f.w(), Qt::Key_Tab);
    QTest::qWait(10);
    QVERIFY(f.next->Focused());
    QCOMPARE(f.mask->Text().left(3), QStringLiteral("987"));
}

// A mouse click on the next edit with an incomplete required entry raises one error and leaves
// both the focus and the form's ActiveControl on the masked edit.
void TstMaskEdit::mouseLeavingInvalidKeepsFocus()
{
    Fixture f(QStringLiteral("000;1;_"));
    QVERIFY(f.show());
    QTest::keyClicks(f.w(), QStringLiteral("1"));
    QTest::mouseClick(f.next->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(10);
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.mask->Focused());
    QCOMPARE(f.form->ActiveControl(), static_cast<TWinControl *>(f.mask));
    QVERIFY(!f.log.contains(QStringLiteral("next enter")));
}

void TstMaskEdit::unchangedIncompleteEntryLeaves()
{
    // Only what the user changed is checked: a text set in code may be incomplete.
    Fixture f(QStringLiteral("000;1;_"));
    f.mask->SetText(QStringLiteral("1"));
    QVERIFY(f.show());
    // Tab leaves without an error, though only one of the three required digits is filled.
    QTest::keyClick(f.w(), Qt::Key_Tab);
    QTest::qWait(10);
    QVERIFY(f.next->Focused());
    QVERIFY(f.errors.isEmpty());
}

// Return is not checked against the mask: the default button is clicked, and the incomplete text
// stays as typed, with its blanks.
void TstMaskEdit::enterReachesFormWhileIncomplete()
{
    Fixture f(QStringLiteral("000;1;_"));
    QVERIFY(f.show());
    QTest::keyClicks(f.w(), QStringLiteral("1"));
    QTest::keyClick(f.w(), Qt::Key_Return);
    QCOMPARE(f.log.last(), QStringLiteral("ok"));
    QCOMPARE(f.mask->EditText(), QStringLiteral("1__"));
}

// The first Esc is used by the edit: it restores the text set in code and clears Modified without
// reaching the cancel button. The second Esc, with nothing to restore, clicks cancel.
void TstMaskEdit::escapeRestoresThenCancels()
{
    Fixture f(QStringLiteral("!99/99/9999;1;_"));
    f.mask->SetText(QStringLiteral("01/02/2003"));
    QVERIFY(f.show());
    QTest::keyClick(f.w(), Qt::Key_Home);
    QTest::keyClicks(f.w(), QStringLiteral("31"));
    QCOMPARE(f.mask->Text(), QStringLiteral("31/02/2003"));
    QTest::keyClick(f.w(), Qt::Key_Escape);
    QCOMPARE(f.mask->Text(), QStringLiteral("01/02/2003"));
    QVERIFY(!f.mask->Modified());
    QVERIFY(!f.log.contains(QStringLiteral("cancel")));
    QTest::keyClick(f.w(), Qt::Key_Escape);
    QCOMPARE(f.log.last(), QStringLiteral("cancel"));
}

// Pasted text that contains literals is fitted into the mask; with literals not saved, Text holds
// just the 11 digits.
void TstMaskEdit::pasteThroughMask()
{
    Fixture f(QStringLiteral("999.999.999-99;0;_"));
    QVERIFY(f.show());
    QGuiApplication::clipboard()->setText(QStringLiteral("123.456.789-09"));
    QTest::keyClick(f.w(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.mask->Text(), QStringLiteral("12345678909"));
    // Cut takes the selection out and leaves blanks.
    f.mask->SetSelStart(0);
    f.mask->SetSelLength(4);
    QTest::keyClick(f.w(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("123."));
    QCOMPARE(f.mask->EditText(), QStringLiteral("___.456.789-09"));
    // Undo of the line edit does not bypass the mask.
    QTest::keyClick(f.w(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.mask->EditText(), QStringLiteral("___.456.789-09"));
}

// Neither the typed 9 nor Backspace changes "12_", the text set in code with its trailing blank.
void TstMaskEdit::readOnlyRefusesTyping()
{
    Fixture f(QStringLiteral("999;1;_"));
    f.mask->SetText(QStringLiteral("12"));
    f.mask->SetReadOnly(true);
    QVERIFY(f.show());
    QTest::keyClicks(f.w(), QStringLiteral("9"));
    QTest::keyClick(f.w(), Qt::Key_Backspace);
    QCOMPARE(f.mask->EditText(), QStringLiteral("12_"));
}

void TstMaskEdit::maskRemovedGivesPlainEdit()
{
    Fixture f(QStringLiteral("999;0;_"));
    f.mask->SetText(QStringLiteral("12"));
    // An empty mask turns the control into a plain edit: the text is kept, and letters can be
    // typed where the mask allowed only digits.
    f.mask->SetEditMask(QString());
    QVERIFY(!f.mask->IsMasked());
    QCOMPARE(f.mask->Text(), QStringLiteral("12"));
    QVERIFY(f.show());
    QTest::keyClick(f.w(), Qt::Key_End);
    QTest::keyClicks(f.w(), QStringLiteral("ab"));
    QCOMPARE(f.mask->Text(), QStringLiteral("12ab"));
    f.mask->SetEditMask(QStringLiteral("LL;1;_"));
    QCOMPARE(f.mask->EditText(), QStringLiteral("__")); // "12ab" holds no letters at 1-2
}

void TstMaskEdit::textRectAndMargins()
{
    // Braces, not parentheses: Fixture f(QString()) would declare a function instead of an object.
    Fixture f{QString()};
    f.mask->SetBounds(10, 10, 120, 24);
    QCOMPARE(f.mask->GetTextRect(), Rect(0, 0, f.mask->ClientWidth(), f.mask->ClientHeight()));
    // A rectangle 20 pixels short of the right edge and one pixel past the bottom gives a right
    // margin of 20 and a bottom margin of 0, not -1.
    f.mask->SetTextRect(Rect(0, 0, f.mask->ClientWidth() - 20, f.mask->ClientHeight() + 1));
    QCOMPARE(f.mask->GetTextRect().Right, f.mask->ClientWidth() - 20);
    QCOMPARE(f.mask->TextMargins().Right, 20);
    QCOMPARE(f.mask->TextMargins().Bottom, 0);
    // These margins add to the text rectangle's: left becomes 3 and right 20 + 2 = 22.
    f.mask->SetMargins(3, 2);
    QCOMPARE(f.mask->TextMargins().Left, 3);
    QCOMPARE(f.mask->TextMargins().Right, 22);
    // A new size gives back the whole client area; margins stay.
    f.mask->SetWidth(200);
    QCOMPARE(f.mask->GetTextRect(), Rect(0, 0, f.mask->ClientWidth(), f.mask->ClientHeight()));
    // After the resize, the 20 from the text rectangle is gone and only the 2 from SetMargins is
    // left.
    QCOMPARE(f.mask->TextMargins().Right, 2);
}

// Builds a form from text, with one edit that keeps literals and one that drops them, writes it
// back and reads the written text again.
void TstMaskEdit::formDescriptionRoundTrip()
{
    const QByteArray text = "object F: TForm\n"
                            "  object M: TMaskEdit\n"
                            "    Left = 8\n"
                            "    Top = 8\n"
                            "    Width = 100\n"
                            "    Height = 21\n"
                            "    Text = '05/01/2012'\n"
                            "    EditMask = '!99/99/9999;1;_'\n"
                            "  end\n"
                            "  object C: TMaskEdit\n"
                            "    Text = '12345678909'\n"
                            "    EditMask = '999.999.999-99;0;_'\n"
                            "  end\n"
                            "end\n";
    std::unique_ptr<classes::TComponent> root(classes::CreateComponentFromText(text));
    auto *m = classes::FindChild<TMaskEdit>(root.get(), QStringLiteral("M"));
    auto *c = classes::FindChild<TMaskEdit>(root.get(), QStringLiteral("C"));
    QCOMPARE(m->EditText(), QStringLiteral("05/01/2012"));
    QCOMPARE(c->EditText(), QStringLiteral("123.456.789-09"));
    // Only EditMask and Text are expected in the output; EditText must not be written.
    const QByteArray written = classes::WriteComponent(root.get());
    QVERIFY2(written.contains("EditMask = '!99/99/9999;1;_'"), written.constData());
    QVERIFY(!written.contains("EditText"));
    std::unique_ptr<classes::TComponent> again(classes::CreateComponentFromText(written));
    auto *m2 = classes::FindChild<TMaskEdit>(again.get(), QStringLiteral("M"));
    auto *c2 = classes::FindChild<TMaskEdit>(again.get(), QStringLiteral("C"));
    QCOMPARE(m2->EditMask(), m->EditMask());
    QCOMPARE(m2->Text(), m->Text());
    QCOMPARE(c2->Text(), QStringLiteral("12345678909"));
    QCOMPARE(c2->EditText(), c->EditText());
    // Writing the rebuilt form gives byte-identical output, so a second round trip changes
    // nothing.
    QCOMPARE(classes::WriteComponent(again.get()), written);
}

// Saves images of the form with the edit focused and then disabled; disabling must not change the
// masked text.
void TstMaskEdit::screenshots()
{
    Fixture f(QStringLiteral("!99/99/9999;1;_"));
    f.mask->SetText(QStringLiteral("05/01/2012"));
    f.next->SetText(QStringLiteral("plain"));
    QVERIFY(f.show());
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("maskedit_focused"));
    f.mask->SetEnabled(false);
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("maskedit_disabled"));
    QCOMPARE(f.mask->EditText(), QStringLiteral("05/01/2012"));
}

QTEST_MAIN(TstMaskEdit)
#include "tst_maskedit.moc"
