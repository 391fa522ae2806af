// The masked date edit: loose text, completion from today, two-digit years,
// focus changes with valid, incomplete and invalid entries, the calendar
// button, painting and form descriptions.
#include "qDateEdit.h"

#include "DateTime.h"
#include "FormDescription.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclTesting.h"
#include "qCalendario.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace vcl;
using qDateEdit::EmptyDate;
using qDateEdit::TqDateEdit;

namespace {

// Decodes the current date and returns one part of it: 0 gives the day, 1 the month, and any other
// value the year. The expectations built from it follow the clock, just as the control's
// completion from today does.
int today(int part)
{
    int y, m, d;
    rtl::DecodeDate(rtl::Date(), y, m, d);
    return part == 0 ? d : part == 1 ? m : y;
}

// Returns the first digits of the current year as text. For example, in 2024 a value of 2 for
// digits gives "20" and 3 gives "202". It is the prefix the control puts in front of a year typed
// short.
QString yearPrefix(int digits) { return QString::number(today(2)).left(digits); }

// Builds the expected display text in the control's dd/mm/yyyy layout. Note the argument order
// here is day, month, year, while EncodeDate takes year, month, day.
QString fmt(int d, int m, int y) { return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::EncodeDate(y, m, d)); }

/// A form with the date edit between two plain edits and an OK button.
struct Fixture {
    // Owns the form. The raw pointers below are set in the constructor and point at controls
    // created with the form as owner.
    std::unique_ptr<TForm> form;
    TEdit *before = nullptr;
    TqDateEdit *date = nullptr;
    TEdit *after = nullptr;
    TButton *ok = nullptr;
    // Records handler calls in the order they run. The tests compare whole sequences, such as
    // "exit" followed by "after enter".
    QStringList log;
    // Holds the message of each exception that reaches Application's OnException. It holds "?"
    // when the exception is not an rtl::Exception.
    QStringList errors;

    // Creates the controls in the order before, date, after, ok. show() relies on Tab from before
    // landing on the date edit, and tab() relies on Tab from the date edit reaching after.
    Fixture()
    {
        form.reset(new TForm(Application()));
        form->SetBounds(100, 100, 260, 150);
        before = new TEdit(form.get());
        before->SetParent(form.get());
        before->SetBounds(10, 10, 120, 21);
        date = new TqDateEdit(form.get());
        date->SetName(QStringLiteral("edtData"));
        date->SetParent(form.get());
        date->SetBounds(10, 40, 120, 21);
        after = new TEdit(form.get());
        after->SetParent(form.get());
        after->SetBounds(10, 70, 120, 21);
        ok = new TButton(form.get());
        ok->SetParent(form.get());
        ok->SetBounds(140, 100, 75, 25);
        // Makes ok the default button, so Return typed in the date edit runs ok's OnClick (see
        // enterOnIncompleteEntry).
        ok->SetDefault(true);
        date->OnExit = [this](classes::TComponent *) { log << QStringLiteral("exit"); };
        date->OnDateError = [this](classes::TComponent *) { log << QStringLiteral("error"); };
        after->OnEnter = [this](classes::TComponent *) { log << QStringLiteral("after enter"); };
        ok->OnClick = [this](classes::TComponent *) {
            // Logs the value with one decimal, so EmptyDate and real dates are compared as the
            // same kind of text.
            log << QStringLiteral("ok ") + QString::number(date->GetDateValue(), 'f', 1);
        };
        // Exceptions raised while handling events end up here instead of stopping the test.
        // calendarButtonPartialTextRaises reads them from errors.
        Application()->OnException = [this](classes::TComponent *, const std::exception *e) {
            auto *re = dynamic_cast<const rtl::Exception *>(e);
            errors << (re ? re->Message() : QStringLiteral("?"));
        };
    }
    // Clears the handler because Application is shared by every test and this lambda captures a
    // Fixture that is about to die.
    ~Fixture() { Application()->OnException = nullptr; }

    // Enters the date edit with Tab rather than SetFocus, the way a user would. Entering this way
    // is what gives the control its mask and its whole-entry selection. Returns false if the form
    // cannot be shown active or if the focus did not land on the date edit.
    bool show()
    {
        if (!testing::showActive(form.get()))
            return false;
        before->SetFocus();
        QTest::keyClick(before->Handle(), Qt::Key_Tab);
        return date->Focused();
    }
    void type(const QString &keys) { QTest::keyClicks(date->Handle(), keys); }
    // Sends Tab to whatever widget has the focus, then waits briefly so the queued exit and enter
    // handlers run before the checks.
    void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); QTest::qWait(5); }
    /// Dark pixels in the edit's text area (the button left out).
    int inkInText()
    {
        // Counts pixels darker than mid-grey inside a 3-pixel inset. The right bound stops 6
        // pixels before the button container, so the glyph never counts. For example, an edit 120
        // wide with a 17-wide container scans columns 3 to 96.
        const QImage img = date->Handle()->grab().toImage();
        int left, top;
        date->GetTextMargins(left, top);
        const int right = date->Width() - date->ButtonBack()->Width() - 6;
        int ink = 0;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = 3; x < right; ++x)
                ink += qGray(img.pixel(x, y)) < 128;
        return ink;
    }
};

} // namespace

class TstQDateEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before any test. Every expected text below is written in the day/month/year layout with
    // '/' that these settings give.
    void initTestCase() { rtl::FormatSettings() = rtl::BrazilianFormatSettings(); }
    void initialState();
    void formatStrDate_data();
    void formatStrDate();
    void validAndEmpty_data();
    void validAndEmpty();
    void assumeDefaultDate_data();
    void assumeDefaultDate();
    void masks();
    void rulesWithoutControl();
    void dateTextAndValue();
    void setDateValueStoresAsIs();
    void baseCharAndCentury();
    void typingAndLeaving_data();
    void typingAndLeaving();
    void rejectedEntryKeepsFocus();
    void rejectedEntryKeepsFocusOnClick();
    void enterOnIncompleteEntry();
    void valueFollowsTyping();
    void clicksSelectThenPlaceCaret();
    void emptyShowsNothing();
    void calendarButton();
    void calendarButtonStartsToday();
    void calendarButtonPartialTextRaises();
    void otherButtonHandlerReplacesCalendar();
    void formDescriptionRoundTrip();
    void screenshots();
};

// Checks a control with no owner and no parent. It starts with a blank Text, no mask, EmptyDate as
// its value, and the QEditData resource as its glyph.
void TstQDateEdit::initialState()
{
    TqDateEdit e(nullptr);
    QVERIFY(e.AssumeDefault());
    QCOMPARE(e.BaseChar(), QChar(u'_'));
    QVERIFY(e.Century());
    QCOMPARE(e.GetDateValue(), EmptyDate);
    QCOMPARE(e.OverCentury(), 0);
    QCOMPARE(e.Alignment(), taLeftJustify);
    QVERIFY(!e.IsMasked()); // the mask comes with the focus
    QCOMPARE(e.Text(), QString());
    TBitmap data;
    data.LoadFromResourceName(QStringLiteral("QEditData"));
    QCOMPARE(e.Glyph()->SaveToBytes(), data.SaveToBytes());
    // A null glyph brings back the resource picture instead of leaving the button empty.
    e.SetGlyph(nullptr);
    QCOMPARE(e.Glyph()->SaveToBytes(), data.SaveToBytes());
}

// Each row gives OverCentury, the raw text and the expected normalised text. Missing year digits
// come from today's year. For example, in 2024 "5/1/12" pads the day and month and puts "20" in
// front of the year, giving "05/01/2012".
void TstQDateEdit::formatStrDate_data()
{
    QTest::addColumn<int>("overCentury");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("normalised");
    const QString y2 = yearPrefix(2), y3 = yearPrefix(3);
    // First two digits of the year one century back. In 2024 this is 1924, so it gives "19".
    const QString prev2 = QString::number(today(2) - 100).left(2);
    QTest::newRow("complete") << 0 << "05/01/2012" << "05/01/2012";
    QTest::newRow("loose day and month") << 0 << "5/1/12" << "05/01/" + y2 + "12";
    // One typed year digit takes three digits from today. In 2024 "5" becomes "2025".
    QTest::newRow("one-digit year") << 0 << "5/1/5" << "05/01/" + y3 + "5";
    QTest::newRow("three-digit day keeps its last two") << 0 << "123/4/2020" << "23/04/2020";
    QTest::newRow("blanks and letters dropped") << 0 << " 5 /a1/ 2012" << "05/01/2012";
    // Empty parts come out as zeros rather than as blanks.
    QTest::newRow("nothing") << 0 << "" << "00/00/0000";
    QTest::newRow("empty mask text") << 0 << "  /  /    " << "00/00/0000";
    QTest::newRow("only a day") << 0 << "7" << "07/00/0000";
    // With a window of 50, a two-digit year above 50 moves back a century, while 50 itself and
    // anything below stay in this century. In 2024, 75 gives 1975 and 50 gives 2050.
    QTest::newRow("window: above goes back a century") << 50 << "1/1/75" << "01/01/" + prev2 + "75";
    QTest::newRow("window: at most stays") << 50 << "1/1/30" << "01/01/" + y2 + "30";
    QTest::newRow("window: exactly the limit stays") << 50 << "1/1/50" << "01/01/" + y2 + "50";
    // A three-digit year takes only one prefix digit, and the window never applies to it.
    QTest::newRow("window: three digits never move") << 50 << "1/1/975" << "01/01/" + yearPrefix(1) + "975";
    QTest::newRow("window off") << 0 << "1/1/99" << "01/01/" + y2 + "99";
}

void TstQDateEdit::formatStrDate()
{
    QFETCH(int, overCentury);
    QFETCH(QString, input);
    TqDateEdit e(nullptr);
    e.SetOverCentury(overCentury);
    // QTEST compares the result with the "normalised" column of the current row.
    QTEST(e.FormatStrDate(input), "normalised");
}

// Only all-zero text counts as empty. A wrong date such as year 0 or day 0 is invalid but not
// empty. 1900 is not a leap year, while 2000 is.
void TstQDateEdit::validAndEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("empty");
    QTest::newRow("ordinary") << "05/01/2012" << true << false;
    QTest::newRow("29 February 2000") << "29/02/2000" << true << false;
    QTest::newRow("29 February 1900") << "29/02/1900" << false << false;
    QTest::newRow("29 February 2023") << "29/02/2023" << false << false;
    QTest::newRow("31 April") << "31/04/2021" << false << false;
    QTest::newRow("month 13") << "01/13/2021" << false << false;
    QTest::newRow("day 0") << "00/01/2021" << false << false;
    QTest::newRow("year 0") << "01/01/0000" << false << false;
    QTest::newRow("zeros") << "00/00/0000" << false << true;
}

// Checks that the three readings agree: GetDateInStr returns EmptyDate exactly when IsValidDate is
// false.
void TstQDateEdit::validAndEmpty()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    TqDateEdit e(nullptr);
    QCOMPARE(e.IsValidDate(text), valid);
    QTEST(TqDateEdit::IsEmptyDate(text), "empty");
    QCOMPARE(e.GetDateInStr(text) != EmptyDate, valid);
}

// Each row gives a stored text and the date it completes to. Days are cut to the month's length,
// months above 12 become 12, and zero parts are taken from today.
void TstQDateEdit::assumeDefaultDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    const int d = today(0), m = today(1), y = today(2);
    QTest::newRow("valid stays") << "05/01/2012" << "05/01/2012";
    QTest::newRow("31 April") << "31/04/2021" << "30/04/2021";
    QTest::newRow("30 February") << "30/02/2021" << "28/02/2021";
    QTest::newRow("29 February, not leap") << "29/02/2023" << "28/02/2023";
    QTest::newRow("month 13") << "15/13/2021" << "15/12/2021";
    // Today's day is cut to the month's length in 1999. For example, on 29 February 2024 the
    // result would be 28/02/1999.
    QTest::newRow("only a year") << "00/00/1999" << fmt(qMin(d, TqDateEdit::DaysInMonth(m, 1999)), m, 1999);
    // A lone day takes today's month and year. Day 7 needs no cutting because every month has at
    // least 7 days.
    QTest::newRow("only a day") << "07/00/0000" << fmt(7, m, y);
    QTest::newRow("day and month") << "31/12/0000" << fmt(31, 12, y);
    // February 2023 has 28 days, so today's day is cut to at most 28.
    QTest::newRow("only a month") << "00/02/2023" << fmt(qMin(d, 28), 2, 2023);
}

void TstQDateEdit::assumeDefaultDate()
{
    QFETCH(QString, text);
    TqDateEdit e(nullptr);
    QTEST(e.AssumeDefaultDate(text), "result");
}

void TstQDateEdit::masks()
{
    TqDateEdit e(nullptr);
    QCOMPARE(e.GetEditMask(), QStringLiteral("!99/99/9999;1;_"));
    QCOMPARE(e.GetFormatMask(), QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(e.EmptyMaskText(), QStringLiteral("  /  /    "));
    // Without the century, the year part of both masks shrinks to two digits.
    e.SetCentury(false);
    QCOMPARE(e.GetEditMask(), QStringLiteral("!99/99/99;1;_"));
    QCOMPARE(e.GetFormatMask(), QStringLiteral("dd/mm/yy"));
    QCOMPARE(e.EmptyMaskText(), QStringLiteral("  /  /  "));
    // The separator is read from the settings each time.
    rtl::TFormatSettings &fs = rtl::FormatSettings();
    // The settings are restored before any QCOMPARE runs. A failing QCOMPARE returns from the
    // test, which would otherwise leave '-' in the shared settings for every later test.
    const rtl::TFormatSettings saved = fs;
    fs.DateSeparator = u'-';
    // Setting the century again gives back four-digit masks, now built with the '-' separator.
    e.SetCentury(true);
    const QString mask = e.GetEditMask();
    const QString normal = e.FormatStrDate(QStringLiteral("5-1-2012"));
    fs = saved;
    QCOMPARE(mask, QStringLiteral("!99-99-9999;1;_"));
    QCOMPARE(normal, QStringLiteral("05-01-2012"));
}

// The rules alone give what the control gives, for the same settings.
void TstQDateEdit::rulesWithoutControl()
{
    // The control and the rules are built with the same OverCentury of 50 and four-digit years.
    // Each sample is normalised by the rules, then every check compares both on that normalised
    // text.
    TqDateEdit e(nullptr);
    e.SetOverCentury(50);
    const qDateEdit::TDateTextRules r{50, true};
    for (const char *text : {"5/1/75", "5/1/30", "31/4/2023", "0/13/0", "", "29/2/1900", "1/1/1"}) {
        const QString t = QString::fromLatin1(text);
        const QString n = r.FormatStrDate(t);
        QCOMPARE(n, e.FormatStrDate(t));
        QCOMPARE(r.IsValidDate(n), e.IsValidDate(n));
        QCOMPARE(r.GetDateInStr(n), e.GetDateInStr(n));
        QCOMPARE(r.AssumeDefaultDate(n), e.AssumeDefaultDate(n));
    }
    // Here 75 is above the window of 50, so the century is today's minus one. In 2024, 2024/100-1
    // gives 19, so the text is "05/01/1975".
    QCOMPARE(r.FormatStrDate(QStringLiteral("5/1/75")), QStringLiteral("05/01/") + QString::number(today(2) / 100 - 1) + QStringLiteral("75"));
    // The blank character is passed in, so the same rules can build a mask for any BaseChar.
    QCOMPARE(r.EditMask(u'*'), QStringLiteral("!99/99/9999;1;*"));
    // A window of 0 with two-digit years gives the short format and edit masks.
    const qDateEdit::TDateTextRules shortYears{0, false};
    QCOMPARE(shortYears.GetFormatMask(), QStringLiteral("dd/mm/yy"));
    QCOMPARE(shortYears.EditMask(u'_'), QStringLiteral("!99/99/99;1;_"));
}

void TstQDateEdit::dateTextAndValue()
{
    // SetDateText normalises loose text before storing it. The year 12 takes today's century: in
    // 2024, 2024/100*100+12 gives 2012.
    TqDateEdit e(nullptr);
    e.SetDateText(QStringLiteral("5/1/12"));
    const int year = today(2) / 100 * 100 + 12;
    QCOMPARE(e.GetDateValue(), rtl::EncodeDate(year, 1, 5));
    QCOMPARE(e.GetDateText(), fmt(5, 1, year));
    QCOMPARE(e.Text(), fmt(5, 1, year));
    // An empty control reads as zeros; that text back is no date.
    e.SetDateText(QString());
    QCOMPARE(e.GetDateValue(), EmptyDate);
    QCOMPARE(e.GetDateText(), QStringLiteral("00/00/0000"));
    // Feeding the zero text back is treated as no date, so Text stays blank rather than showing
    // zeros.
    e.SetDateText(e.GetDateText());
    QCOMPARE(e.GetDateValue(), EmptyDate);
    QCOMPARE(e.Text(), QString());
    // An impossible date is no date.
    e.SetDateText(QStringLiteral("31/02/2020"));
    QCOMPARE(e.GetDateValue(), EmptyDate);
}

// The fraction of a value given directly is kept in the value, while Text shows only the date
// part. Setting the value raises OnChange. Setting EmptyDate blanks the Text.
void TstQDateEdit::setDateValueStoresAsIs()
{
    TqDateEdit e(nullptr);
    int changes = 0;
    e.OnChange = [&](classes::TComponent *) { ++changes; };
    e.SetDateValue(40000.75);
    QCOMPARE(e.GetDateValue(), 40000.75);
    QCOMPARE(e.Text(), rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), 40000));
    QVERIFY(changes > 0);
    e.SetDateValue(EmptyDate);
    QCOMPARE(e.Text(), QString());
}

void TstQDateEdit::baseCharAndCentury()
{
    // A null BaseChar falls back to '_'. Otherwise the chosen character fills the unentered places
    // both in the mask and in the text shown while typing.
    Fixture f;
    f.date->SetDateValue(rtl::EncodeDate(2012, 1, 5));
    f.date->SetBaseChar(QChar());
    QCOMPARE(f.date->BaseChar(), QChar(u'_'));
    f.date->SetBaseChar(u'*');
    QVERIFY(f.date->GetEditMask().endsWith(QStringLiteral(";1;*")));
    QVERIFY(f.show());
    f.type(QStringLiteral("1"));
    QCOMPARE(f.date->EditText(), QStringLiteral("1*/**/****"));
    QTest::keyClick(f.date->Handle(), Qt::Key_Escape);
    // Two-digit years: the mask, the display and the value read back on
    // leaving follow the same window as typing.
    f.date->SetCentury(false);
    f.date->SetOverCentury(50);
    // Selects the whole entry so the typed digits replace the earlier date instead of being added
    // to it.
    f.date->SelectAll();
    f.type(QStringLiteral("010175"));
    QCOMPARE(f.date->EditText(), QStringLiteral("01/01/75"));
    f.tab();
    QCOMPARE(f.date->Text(), QStringLiteral("01/01/75"));
    // In 2024 the expected year is 2000-100+75, which gives 1975. This is the same window as
    // FormatStrDate uses.
    QCOMPARE(f.date->GetDateValue(), rtl::EncodeDate(today(2) / 100 * 100 - 100 + 75, 1, 1));
}

void TstQDateEdit::typingAndLeaving_data()
{
    // Each row gives the keys typed, the Text after leaving, and whether the value must be
    // EmptyDate. Rows that complete from today compute their expectations from the clock.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // Text after leaving
    QTest::addColumn<bool>("empty");
    const int d = today(0), m = today(1), y = today(2);
    QTest::newRow("complete") << "05012012" << "05/01/2012" << false;
    // Full stops typed in place of '/' still move on to the next part.
    QTest::newRow("full stops as separators") << "5.1.2012" << "05/01/2012" << false;
    QTest::newRow("separators typed early") << "5/1/12" << fmt(5, 1, y / 100 * 100 + 12) << false;
    QTest::newRow("day and month, year from today") << "3112" << fmt(31, 12, y) << false;
    QTest::newRow("only a day") << "09" << fmt(qMin(9, TqDateEdit::DaysInMonth(m, y)), m, y) << false;
    // Typing the two separators first skips the day and the month, so both are completed from
    // today.
    QTest::newRow("only a year") << "//1999" << fmt(qMin(d, TqDateEdit::DaysInMonth(m, 1999)), m, 1999) << false;
    QTest::newRow("31 in a 30-day month") << "31042021" << "30/04/2021" << false;
    QTest::newRow("30 February") << "30022021" << "28/02/2021" << false;
    QTest::newRow("29 February, leap") << "29022000" << "29/02/2000" << false;
    QTest::newRow("29 February, not leap") << "29021900" << "28/02/1900" << false;
    QTest::newRow("month 13") << "15132021" << "15/12/2021" << false;
    QTest::newRow("zeros are no date") << "00000000" << "00/00/0000" << true;
    // With nothing typed, Text keeps the blank mask text after leaving, although the painting
    // shows nothing (see emptyShowsNothing).
    QTest::newRow("nothing typed") << "" << "  /  /    " << true;
}

// Enters with Tab, types, and leaves with Tab. It checks that OnExit runs before the next
// control's OnEnter, that no exception is raised, and that the shown text and the value agree.
void TstQDateEdit::typingAndLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, empty);
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.date->IsMasked());
    QVERIFY(f.date->Editing());
    f.type(typed);
    f.tab();
    QVERIFY(f.after->Focused());
    QCOMPARE(f.log, QStringList({QStringLiteral("exit"), QStringLiteral("after enter")}));
    QVERIFY(f.errors.isEmpty());
    QVERIFY(!f.date->Editing());
    QCOMPARE(f.date->Text(), shown);
    if (empty) {
        QCOMPARE(f.date->GetDateValue(), EmptyDate);
    } else {
        QCOMPARE(f.date->GetDateValue(), rtl::StrToDate(shown));
        QCOMPARE(f.date->GetDateText(), shown);
    }
    // Coming back selects the whole entry (Tab, AutoSelect).
    QTest::keyClick(f.after->Handle(), Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(f.date->Focused());
    // 10 is the full length of dd/mm/yyyy, so the whole entry is selected.
    QCOMPARE(f.date->SelLength(), 10);
}

// With AssumeDefault off, "31/02" cannot be completed. Leaving is then refused and OnDateError
// runs instead.
void TstQDateEdit::rejectedEntryKeepsFocus()
{
    Fixture f;
    f.date->SetAssumeDefault(false);
    QVERIFY(f.show());
    f.type(QStringLiteral("3102"));
    QTest::keyClick(f.date->Handle(), Qt::Key_End);
    f.tab();
    // OnDateError, not OnExit; the next control never gets the focus.
    QCOMPARE(f.log, QStringList({QStringLiteral("error")}));
    QVERIFY(f.date->Focused());
    QVERIFY(f.date->Editing());
    QCOMPARE(f.form->ActiveControl(), static_cast<TWinControl *>(f.date));
    // Checks again after events have been processed, so the focus is held for good and not only
    // for a moment.
    QTest::qWait(20);
    QVERIFY(f.date->Focused());
    // After a rejection the whole entry is selected, so the next keys replace it.
    QCOMPARE(f.date->SelLength(), 10);
    QCOMPARE(f.date->Text(), QStringLiteral("31/02/    ")); // nothing changed
    // A valid entry then leaves.
    f.type(QStringLiteral("28022021"));
    f.tab();
    QVERIFY(f.after->Focused());
    QCOMPARE(f.date->GetDateValue(), rtl::EncodeDate(2021, 2, 28));
    QVERIFY(f.log.endsWith(QStringLiteral("after enter")));
    // An empty entry is always accepted.
    QTest::keyClick(f.after->Handle(), Qt::Key_Tab, Qt::ShiftModifier);
    // Delete applies to the entry that Shift+Tab selected, which empties it.
    QTest::keyClick(f.date->Handle(), Qt::Key_Delete);
    f.tab();
    QVERIFY(f.after->Focused());
    QCOMPARE(f.date->GetDateValue(), EmptyDate);
}

// A mouse click on another control is refused the same way Tab is. The incomplete "99" keeps the
// focus.
void TstQDateEdit::rejectedEntryKeepsFocusOnClick()
{
    Fixture f;
    f.date->SetAssumeDefault(false);
    f.date->OnDateError = nullptr; // the beep
    QVERIFY(f.show());
    f.type(QStringLiteral("99"));
    QTest::mouseClick(f.after->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    // Lets the click's focus events run before checking that neither OnExit nor after's OnEnter
    // has run.
    QTest::qWait(20);
    QVERIFY(f.date->Focused());
    QVERIFY(!f.log.contains(QStringLiteral("after enter")));
    QVERIFY(!f.log.contains(QStringLiteral("exit")));
}

void TstQDateEdit::enterOnIncompleteEntry()
{
    // Enter belongs to the form: the default button runs with the value the
    // typing gives (none while incomplete); the entry stays as typed.
    Fixture f;
    QVERIFY(f.show());
    f.type(QStringLiteral("0501"));
    QTest::keyClick(f.date->Handle(), Qt::Key_Return);
    // The value is formatted with one decimal, as the ok handler formats it.
    QCOMPARE(f.log.last(), QStringLiteral("ok ") + QString::number(EmptyDate, 'f', 1));
    QCOMPARE(f.date->Text(), QStringLiteral("05/01/    "));
    f.type(QStringLiteral("2012"));
    QTest::keyClick(f.date->Handle(), Qt::Key_Return);
    QCOMPARE(f.log.last(), QStringLiteral("ok ") + QString::number(rtl::EncodeDate(2012, 1, 5), 'f', 1));
    // Return runs the default button but leaves the focus in the date edit.
    QVERIFY(f.date->Focused());
}

void TstQDateEdit::valueFollowsTyping()
{
    Fixture f;
    QVERIFY(f.show());
    QList<double> values;
    // Replaces the fixture's handler. It records the value at each change so the tests can see it
    // follow the keys.
    f.date->OnChange = [&](classes::TComponent *) { values << f.date->GetDateValue(); };
    f.type(QStringLiteral("0501"));
    QVERIFY(!values.isEmpty());
    QCOMPARE(values.last(), EmptyDate); // no year yet
    f.type(QStringLiteral("2012"));
    QCOMPARE(values.last(), rtl::EncodeDate(2012, 1, 5));
    // The month taken out again: no date.
    f.date->SetSelStart(3);
    f.date->SetSelLength(2);
    QTest::keyClick(f.date->Handle(), Qt::Key_Delete);
    QCOMPARE(f.date->Text(), QStringLiteral("05/  /2012"));
    QCOMPARE(values.last(), EmptyDate);
}

// The first click, which brings the focus in, selects the whole entry. A second click on the
// focused edit only places the caret.
void TstQDateEdit::clicksSelectThenPlaceCaret()
{
    Fixture f;
    f.date->SetDateValue(rtl::EncodeDate(2012, 1, 5));
    QVERIFY(testing::showActive(f.form.get()));
    f.before->SetFocus();
    QTest::mouseClick(f.date->Handle(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::qWait(5);
    QVERIFY(f.date->Focused());
    QCOMPARE(f.date->SelLength(), 10);
    QTest::mouseClick(f.date->Handle(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::qWait(5);
    QCOMPARE(f.date->SelLength(), 0);
}

void TstQDateEdit::emptyShowsNothing()
{
    Fixture f;
    QVERIFY(f.show());
    f.type(QStringLiteral("00000000"));
    QVERIFY(f.inkInText() > 0); // focused: the mask and zeros show
    f.tab();
    QCOMPARE(f.inkInText(), 0); // not focused and no date: nothing, not even separators
    // A value set while the edit is not focused is drawn again.
    f.date->SetDateValue(rtl::EncodeDate(2012, 1, 5));
    QVERIFY(f.inkInText() > 0);
}

// The button opens the calendar modally, so the mouse click below returns only once the dialog
// closes. The zero-delay timer runs inside the dialog's event loop. There it reads the start date,
// checks that the edit still counts as editing, sets a new date and presses BitBtn5.
void TstQDateEdit::calendarButton()
{
    Fixture f;
    f.date->SetDateValue(rtl::EncodeDate(2012, 1, 5));
    QVERIFY(testing::showActive(f.form.get()));
    f.before->SetFocus();
    double started = 0;
    bool focusedWhileOpen = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<qCalendario::TfrmCalendario *>(
            TControl::FromWidget(QApplication::activeModalWidget()));
        // If no calendar is modal, the lambda leaves everything untouched, and the comparisons
        // below report the failure.
        if (!form)
            return;
        started = form->GetDate();
        focusedWhileOpen = f.date->Editing();
        form->SetDate(rtl::EncodeDate(2012, 1, 20));
        QTest::mouseClick(form->BitBtn5->Handle(), Qt::LeftButton);
    });
    QTest::mouseClick(f.date->Button()->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(started, rtl::EncodeDate(2012, 1, 5));
    QVERIFY(focusedWhileOpen);
    // The focus goes back to the date edit after the dialog closes.
    QCOMPARE(f.form->ActiveControl(), static_cast<TWinControl *>(f.date));
    QCOMPARE(f.date->Text(), QStringLiteral("20/01/2012"));
    QCOMPARE(f.date->GetDateValue(), rtl::EncodeDate(2012, 1, 20));
    // Closed without OK: nothing changes.
    QTimer::singleShot(0, [&] {
        if (auto *form = qobject_cast<qCalendario::TfrmCalendario *>(
                TControl::FromWidget(QApplication::activeModalWidget()))) {
            form->SetDate(rtl::EncodeDate(2000, 1, 1));
            QTest::mouseClick(form->BitBtn6->Handle(), Qt::LeftButton);
        }
    });
    QTest::mouseClick(f.date->Button()->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.date->GetDateValue(), rtl::EncodeDate(2012, 1, 20));
}

// With no date, the calendar opens on today. Cancelling leaves the value empty.
void TstQDateEdit::calendarButtonStartsToday()
{
    Fixture f;
    QVERIFY(f.show());
    double started = 0;
    QTimer::singleShot(0, [&] {
        if (auto *form = qobject_cast<qCalendario::TfrmCalendario *>(
                TControl::FromWidget(QApplication::activeModalWidget()))) {
            started = form->GetDate();
            form->SetModalResult(mrCancel);
        }
    });
    QTest::mouseClick(f.date->Button()->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(started, rtl::Date());
    QCOMPARE(f.date->GetDateValue(), EmptyDate);
}

// Two digits are no date, so the button raises an exception instead of opening a dialog. The timer
// looks for any modal form, so any other dialog would also count as opened.
void TstQDateEdit::calendarButtonPartialTextRaises()
{
    Fixture f;
    QVERIFY(f.show());
    f.type(QStringLiteral("12"));
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto *form = qobject_cast<TForm *>(TControl::FromWidget(QApplication::activeModalWidget()))) {
            opened = true;
            form->SetModalResult(mrCancel);
        }
    });
    QTest::mouseClick(f.date->Button()->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    // Lets the queued timer run now, finding no dialog, rather than running during a later test.
    QTest::qWait(5);
    QVERIFY(!opened);
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors[0].contains(QStringLiteral("not a valid date")), qPrintable(f.errors[0]));
    // The partial entry stays as typed.
    QCOMPARE(f.date->Text(), QStringLiteral("12/  /    "));
}

// A handler set in OnBtnClick runs in place of the calendar, and no modal dialog opens.
void TstQDateEdit::otherButtonHandlerReplacesCalendar()
{
    Fixture f;
    int clicks = 0;
    f.date->OnBtnClick = [&](classes::TComponent *) { ++clicks; };
    QVERIFY(f.show());
    QTest::mouseClick(f.date->Button()->Handle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

// Writes the form with non-default properties and checks their presence and order. It then reads
// the text back and writes it again, and the two writes must be identical.
void TstQDateEdit::formDescriptionRoundTrip()
{
    Fixture f;
    f.date->SetAlignment(taRightJustify);
    f.date->SetAssumeDefault(false);
    f.date->SetBaseChar(u'*');
    f.date->SetOverCentury(40);
    f.date->SetDateValue(rtl::EncodeDate(1999, 12, 31));
    const QByteArray written = classes::WriteComponent(f.form.get());
    // DateText comes before DateValue; the value decides.
    const qsizetype text = written.indexOf("DateText = '31/12/1999'");
    const qsizetype value = written.indexOf("DateValue = ");
    QVERIFY2(text > 0 && value > text, written.constData());
    for (const char *p : {"Alignment = taRightJustify", "AssumeDefault = False", "BaseChar = '*'",
                          "Century = True", "OverCentury = 40"})
        QVERIFY2(written.contains(p), p);
    f.form.reset();
    std::unique_ptr<classes::TComponent> again(classes::CreateComponentFromText(written, Application()));
    auto *d = classes::FindChild<TqDateEdit>(again.get(), QStringLiteral("edtData"));
    QCOMPARE(d->GetDateValue(), rtl::EncodeDate(1999, 12, 31));
    QCOMPARE(d->Alignment(), taRightJustify);
    QVERIFY(!d->AssumeDefault());
    QCOMPARE(d->BaseChar(), QChar(u'*'));
    QCOMPARE(d->OverCentury(), 40);
    const QByteArray rewritten = classes::WriteComponent(again.get());
    // Prints both texts on a mismatch, because the byte-array comparison alone does not show where
    // they differ.
    if (rewritten != written)
        qWarning("%s\n----\n%s", written.constData(), rewritten.constData());
    QCOMPARE(rewritten, written);

    // A description whose DateValue differs from its DateText: the value wins.
    QByteArray other = written;
    other.replace("DateText = '31/12/1999'", "DateText = '01/01/2001'");
    std::unique_ptr<classes::TComponent> third(classes::CreateComponentFromText(other, Application()));
    QCOMPARE(classes::FindChild<TqDateEdit>(third.get(), QStringLiteral("edtData"))->GetDateValue(),
             rtl::EncodeDate(1999, 12, 31));
}

// Saves pictures of the focused, aligned, disabled and empty states. While doing so it checks that
// the alignment moves the text.
void TstQDateEdit::screenshots()
{
    Fixture f;
    f.before->SetText(QStringLiteral("outro campo"));
    f.date->SetDateValue(rtl::EncodeDate(2012, 1, 5));
    QVERIFY(f.show());
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("qdateedit_focused"));
    const struct {
        TAlignment a;
        const char *name;
    } aligns[] = {{taLeftJustify, "qdateedit_left"}, {taRightJustify, "qdateedit_right"}, {taCenter, "qdateedit_center"}};
    // Starts at -1 so the first alignment, left, always passes.
    int previousLeftInk = -1;
    for (const auto &al : aligns) {
        f.date->SetAlignment(al.a);
        f.before->SetFocus();
        QTest::qWait(5);
        QVERIFY(!f.date->Focused());
        testing::screenshot(f.form->Handle()->grab().toImage(), QString::fromLatin1(al.name));
        // The text moves with the alignment: compare where its ink begins.
        const QImage img = f.date->Handle()->grab().toImage();
        int first = -1;
        // Scans the columns from left to right for the first pixel darker than 100. The break ends
        // the column, and the outer condition then stops the scan.
        for (int x = 3; x < img.width() && first < 0; ++x)
            for (int y = 3; y < img.height() - 3; ++y)
                if (qGray(img.pixel(x, y)) < 100) {
                    first = x;
                    break;
                }
        // The aligns are compared in the order left, right, center. Right must begin further in
        // than left, and center is not compared. Only the left run updates previousLeftInk.
        QVERIFY(first > previousLeftInk || al.a == taCenter);
        previousLeftInk = al.a == taLeftJustify ? first : previousLeftInk;
        // Gives the focus back each round, so the next before->SetFocus really takes it away and
        // the edit is drawn unfocused.
        f.date->SetFocus();
    }
    f.before->SetFocus();
    f.date->SetEnabled(false);
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("qdateedit_disabled"));
    f.date->SetEnabled(true);
    // The control is enabled again first, so the empty picture shows an enabled but blank edit.
    f.date->SetDateValue(EmptyDate);
    testing::screenshot(f.form->Handle()->grab().toImage(), QStringLiteral("qdateedit_empty"));
}

QTEST_MAIN(TstQDateEdit)
#include "tst_qdateedit.moc"
