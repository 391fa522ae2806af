/*
 * Implements the date edit on top of the extended edit. The text rules live in TDateTextRules,
 * which the control rebuilds from its Century and OverCentury fields on each call; the control
 * adds mask, focus, painting and calendar handling. Typed text reaches FDate through Change, which
 * normalises it with FormatStrDate and reads it with GetDateInStr. DateChange goes the other way,
 * writing FDate into the text while m_showingDate stops Change from reading it back. The mask is
 * applied on entry, the text is checked and completed or rejected on exit, and without the focus
 * PaintWindow draws the text itself.
 */
#include "qDateEdit.h"

#include "ClassRegistry.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "Units.h"
#include "qCalendario.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <cmath>
#include <memory>

namespace qDateEdit {

namespace {

const bool registered = classes::RegisterUnitClasses<TqDateEdit>("qDateEdit");

qvuteis::UnitRegistration g_unit("qDateEdit", qvuteis::rankControls + 2);

// Only the year of today's date is used, for completing short years.
int todayYear()
{
    int y, m, d;
    rtl::DecodeDate(rtl::Date(), y, m, d);
    return y;
}

Qt::Alignment qtAlignment(vcl::TAlignment a)
{
    switch (a) {
    case vcl::taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case vcl::taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

TqDateEdit::TqDateEdit(classes::TComponent *owner) : qExEdit::TqExEdit(owner)
{
    PublishEvent("OnDateError", &OnDateError);
    // csPaintWindow lets PaintWindow below draw the control while it has no focus.
    SetControlStyle(ControlStyle() | vcl::csPaintWindow);
    LoadDefaultGlyph();
    // The button's click opens the calendar picker through ChamaCalendario.
    OnBtnClick = [this](classes::TComponent *sender) { BotaoCalendarioClick(sender); };
}

TqDateEdit::~TqDateEdit() = default;

QChar TDateTextRules::sep()
{
    const QChar s = rtl::FormatSettings().DateSeparator;
    // A null separator in the format settings falls back to '/', so splitting and rebuilding date
    // text always has a character to work with.
    return s.isNull() ? QChar(u'/') : s;
}

QChar TqDateEdit::sep() const { return TDateTextRules::sep(); }

// Built anew on each call, so a change to OverCentury or Century applies to the next conversion
// without further steps.
TDateTextRules TqDateEdit::rules() const { return TDateTextRules{FOverCentury, FCentury}; }

QString TqDateEdit::FormatStrDate(const QString &text) const { return rules().FormatStrDate(text); }
void TqDateEdit::DecodeStrDate(const QString &text, int &day, int &month, int &year) const
{
    rules().DecodeStrDate(text, day, month, year);
}
bool TqDateEdit::IsValidDate(const QString &text) const { return rules().IsValidDate(text); }
rtl::TDateTime TqDateEdit::GetDateInStr(const QString &text) const { return rules().GetDateInStr(text); }
QString TqDateEdit::AssumeDefaultDate(const QString &text) const { return rules().AssumeDefaultDate(text); }
QString TqDateEdit::GetFormatMask() const { return rules().GetFormatMask(); }

// --- Properties --------------------------------------------------------------

void TqDateEdit::SetAlignment(vcl::TAlignment alignment)
{
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    // The line edit gets the same alignment, so typed text sits where the unfocused painting put
    // it; a focused control has its text selected again.
    LineEdit()->setAlignment(qtAlignment(alignment));
    Invalidate();
    if (Focused())
        SelectAll();
}

void TqDateEdit::SetBaseChar(QChar ch)
{
    // A null character is ignored; otherwise the mask is rebuilt with the new blank and the date
    // is shown again in it.
    if (ch.isNull() || ch == FBaseChar)
        return;
    FBaseChar = ch;
    SetMask();
    DateChange();
    Invalidate();
}

void TqDateEdit::SetCentury(bool century)
{
    if (century == FCentury)
        return;
    FCentury = century;
    // The display format and the mask change length between two and four year digits, so the date
    // is read from the old text and written in the new form.
    SetMask();
    DateChange();
    Invalidate();
}

QString TqDateEdit::GetDateText() const { return rtl::FormatDateTime(GetFormatMask(), FDate); }

void TqDateEdit::SetDateText(const QString &text)
{
    // Loose text is normalised first, so "5/1/12" is read the same way as typing; text that is not
    // a valid date leaves FDate as EmptyDate.
    FDate = GetDateInStr(FormatStrDate(text));
    DateChange();
}

void TqDateEdit::SetDateValue(rtl::TDateTime value)
{
    FDate = value;
    DateChange();
}

// --- Date text ---------------------------------------------------------------

QString TqDateEdit::ExtractInvalidChar(const QString &text)
{
    // Keeps only the digits 0 to 9 and the separator, in their order, dropping spaces, mask blanks
    // and anything else.
    const QChar s = rtl::FormatSettings().DateSeparator.isNull() ? QChar(u'/') : rtl::FormatSettings().DateSeparator;
    QString r;
    for (QChar c : text)
        if ((c.unicode() >= '0' && c.unicode() <= '9') || c == s)
            r += c;
    return r;
}

QString TqDateEdit::GetMemberDate(const QString &text, int n)
{
    const QChar s = rtl::FormatSettings().DateSeparator.isNull() ? QChar(u'/') : rtl::FormatSettings().DateSeparator;
    const QStringList fields = text.split(s);
    // Fields count from 1; an n of 0 or past the last field gives an empty string.
    return n >= 1 && n <= fields.size() ? fields[n - 1] : QString();
}

QString TDateTextRules::FormatStrDate(const QString &text) const
{
    // Two separators are appended so that the second and third fields exist even when the text has
    // none: "5" becomes "5//", with fields "5", "" and "".
    const QString s = TqDateEdit::ExtractInvalidChar(text) + sep() + sep();
    // Zeros are prepended and the last two characters kept: "5" gives "05", an empty field gives
    // "00", and "123" gives "23".
    const QString day = (QStringLiteral("00") + TqDateEdit::GetMemberDate(s, 1)).right(2);
    const QString month = (QStringLiteral("00") + TqDateEdit::GetMemberDate(s, 2)).right(2);
    QString year = TqDateEdit::GetMemberDate(s, 3);
    if (year.isEmpty())
        year = QStringLiteral("0000");
    int y = todayYear();
    // With OverCentury 50, a year "75" is above 50 and shorter than three characters, so its
    // prefix comes from the year 100 before today's; "30" keeps today's century.
    if (OverCentury != 0 && TqDateEdit::Val(year) > OverCentury && year.size() < 3)
        y -= 100;
    if (year.size() < 4)
        year = QString::number(y).rightJustified(4, u'0').left(4 - int(year.size())) + year;
    return day + sep() + month + sep() + year;
}

QString TqDateEdit::NoSpaces(const QString &text)
{
    QString r;
    for (QChar c : text)
        if (c != u' ')
            r += c;
    return r;
}

int TqDateEdit::Val(const QString &text)
{
    bool ok = false;
    const int v = NoSpaces(text).toInt(&ok);
    // Text that is not a whole number, spaces aside, counts as 0, which the checks below treat as
    // a missing part.
    return ok ? v : 0;
}

int TDateTextRules::completeYear(const QString &year) const
{
    const int v = TqDateEdit::Val(year);
    int y = todayYear();
    if (OverCentury != 0 && v > OverCentury)
        y -= 100;
    // Keeps today's century and adds the two digits: if today's year is in the 2000s and
    // OverCentury is 50, "12" gives 2012 and "75" gives 1975.
    return y / 100 * 100 + v;
}

void TDateTextRules::DecodeStrDate(const QString &text, int &day, int &month, int &year) const
{
    // The positions fit "dd<sep>mm<sep>yyyy" and the eight-character form "dd<sep>mm<sep>yy";
    // other lengths read whatever falls at those positions.
    day = TqDateEdit::Val(text.mid(0, 2));
    month = TqDateEdit::Val(text.mid(3, 2));
    const QString y = text.mid(6, 4);
    year = TqDateEdit::Val(y);
    // A display text with two-digit years: the same window as typing.
    if (text.size() == 8 && !TqDateEdit::IsEmptyDate(y))
        year = completeYear(y);
}

// Divisible by 4 but not by 100, or divisible by 400: 1900 is no leap year and 2000 is.
bool TqDateEdit::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int TqDateEdit::DaysInMonth(int month, int year)
{
    // Each month has two digit characters, read as tens and units at positions 2*month-2 and
    // 2*month-1; February of a leap year is answered before the table is read.
    static const char days[] = "312831303130313130313031";
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return (days[2 * month - 2] - '0') * 10 + (days[2 * month - 1] - '0');
}

bool TDateTextRules::IsValidDate(const QString &text) const
{
    int d, m, y;
    DecodeStrDate(text, d, m, y);
    // Any of these makes the text invalid: day 0, month 0 or 13, day 31 in a 30-day month, or year
    // 0.
    return d != 0 && m != 0 && m <= 12 && d <= TqDateEdit::DaysInMonth(m, y) && y != 0;
}

bool TqDateEdit::IsEmptyDate(const QString &text)
{
    // Zeros, separators and blanks alone make an empty date, so "00/00/0000" and the blank mask
    // text both count as no date.
    for (QChar c : text)
        if (c.unicode() >= '1' && c.unicode() <= '9')
            return false;
    return true;
}

rtl::TDateTime TDateTextRules::GetDateInStr(const QString &text) const
{
    // Decoding happens only after IsValidDate, so EncodeDate gets no zero day, month or year.
    if (text.isEmpty() || TqDateEdit::IsEmptyDate(text) || !IsValidDate(text))
        return EmptyDate;
    int d, m, y;
    DecodeStrDate(text, d, m, y);
    return rtl::EncodeDate(y, m, d);
}

QString TDateTextRules::AssumeDefaultDate(const QString &text) const
{
    int d, m, y, ty, tm, td;
    DecodeStrDate(text, d, m, y);
    rtl::DecodeDate(rtl::Date(), ty, tm, td);
    // Each zero part is taken from today: "00/13/0000" becomes today's year, month 12 and today's
    // day, which the next step clips to the month's last day.
    if (y == 0)
        y = ty;
    if (m == 0)
        m = tm;
    else if (m > 12)
        m = 12;
    if (d == 0)
        d = td;
    // A day past the month's end is cut back, so 31 in April gives 30 and EncodeDate gets a real
    // date.
    d = qMin(d, TqDateEdit::DaysInMonth(m, y));
    return rtl::FormatDateTime(GetFormatMask(), rtl::EncodeDate(y, m, d));
}

QString TDateTextRules::GetFormatMask() const
{
    return QStringLiteral("dd") + sep() + QStringLiteral("mm") + sep() + QStringLiteral("yy")
           + (Century ? QStringLiteral("yy") : QString());
}

QString TDateTextRules::EditMask(QChar blank) const
{
    // A separator that means something in a mask is written escaped.
    const QString s = QStringLiteral("0123456789#LlAaCc<>!;\\").contains(sep()) ? QStringLiteral("\\") + sep()
                                                                             : QString(sep());
    // Each digit of the day, month and year is a 9 position; with Century off the year has two,
    // matching the length of GetFormatMask.
    return QStringLiteral("!99") + s + QStringLiteral("99") + s + QStringLiteral("99")
           + (Century ? QStringLiteral("99") : QString()) + QStringLiteral(";1;") + blank;
}

QString TqDateEdit::GetEditMask() const { return rules().EditMask(FBaseChar); }

QString TqDateEdit::EmptyMaskText() const
{
    // This must match the masked text of an empty entry character for character, because
    // ChamaCalendario compares the text with it to decide on today as the start date.
    return QStringLiteral("  ") + sep() + QStringLiteral("  ") + sep()
           + (FCentury ? QStringLiteral("    ") : QStringLiteral("  "));
}

// --- Mask and display --------------------------------------------------------

void TqDateEdit::SetMask()
{
    // The date is read before the text is cleared, and the text is cleared before the new mask is
    // set so the old text is not forced into it; an empty date leaves the field blank.
    const rtl::TDateTime d = GetDateInStr(FormatStrDate(Text()));
    SetText(QString());
    SetEditMask(GetEditMask());
    if (d != EmptyDate)
        SetText(rtl::FormatDateTime(GetFormatMask(), d));
}

void TqDateEdit::DateChange()
{
    // The value shown is the value set: the change it causes does not read
    // it back from the text.
    m_showingDate = true;
    try {
        // An empty or non-finite value clears the mask as well as the text.
        if (FDate == EmptyDate || !std::isfinite(FDate)) {
            SetEditMask(QString());
            SetText(QString());
        } else {
            const QString s = rtl::FormatDateTime(GetFormatMask(), FDate);
            if (FFocused || !IsMasked())
                SetText(s);
            else
                SetEditText(s);
        }
    } catch (...) {
        // The flag is reset before the exception goes on, so a failing set does not leave Change
        // ignoring the user's typing.
        m_showingDate = false;
        throw;
    }
    m_showingDate = false;
    if (Focused())
        SelectAll();
    Invalidate();
}

void TqDateEdit::Change()
{
    // Only typing and other outside text changes update FDate; text written by DateChange is
    // skipped.
    if (!m_showingDate)
        FDate = GetDateInStr(FormatStrDate(Text()));
    qExEdit::TqExEdit::Change();
}

void TqDateEdit::KeyPress(QChar &key)
{
    // A full stop stands for the separator, with or without the mask.
    if (key == u'.')
        key = sep();
    qExEdit::TqExEdit::KeyPress(key);
}

void TqDateEdit::DoEnter()
{
    // FFocused stays true after a rejected exit, so returning to the control keeps the user's
    // partial text instead of re-masking it.
    if (!FFocused)
        SetMask();
    qExEdit::TqExEdit::DoEnter();
    FFocused = true;
    Invalidate();
}

void TqDateEdit::DoExit()
{
    const QString t = FormatStrDate(Text());
    // Valid text is rewritten in the display format; an empty entry is left as it is, and either
    // case ends editing.
    if (IsValidDate(t) || IsEmptyDate(t)) {
        if (!IsEmptyDate(t))
            SetText(AssumeDefaultDate(t));
        FFocused = false;
    } else if (FAssumeDefault) {
        SetText(AssumeDefaultDate(t));
        FFocused = false;
    } else {
        // A rejected entry skips the base DoExit, so FFocused stays true and FDate keeps the last
        // value Change read.
        DateError();
        return;
    }
    // FDate is read from the completed display text; a text with a two-digit year is completed
    // through OverCentury in DecodeStrDate.
    FDate = GetDateInStr(Text());
    Invalidate();
    qExEdit::TqExEdit::DoExit();
}

void TqDateEdit::DateError()
{
    // A handler replaces the beep; either way the text is selected and the focus is asked back.
    if (OnDateError)
        OnDateError(this);
    else
        vcl::MessageBeep();
    SelectAll();
    if (CanFocus())
        SetFocus();
}

bool TqDateEdit::WidgetEvent(QEvent *event)
{
    // A click into the control from elsewhere selects the whole text, once
    // the line edit has placed its caret.
    switch (event->type()) {
    case QEvent::FocusIn:
        // Only a focus gained by the mouse arms the selection on the following button release.
        m_clickFocus = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
        break;
    case QEvent::FocusOut:
        m_clickFocus = false;
        break;
    case QEvent::MouseButtonRelease:
        if (m_clickFocus) {
            m_clickFocus = false;
            QPointer<TqDateEdit> self(this);
            // Deferred to the event loop so that it runs after the line edit has placed the caret
            // on release; the QPointer and the line edit as context keep it from running on a
            // destroyed control.
            QTimer::singleShot(0, LineEdit(), [self] {
                if (self && self->Focused())
                    self->SelectAll();
            });
        }
        break;
    default:
        break;
    }
    return qExEdit::TqExEdit::WidgetEvent(event);
}

QRect TqDateEdit::lineRect() const
{
    // The line edit's own text area: inside the frame, the text margins and
    // its fixed inner margins.
    const QLineEdit *e = LineEdit();
    const int fw = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    return e->rect().adjusted(fw + m.left() + 2, fw + m.top() + 1, -(fw + m.right() + 2), -(fw + m.bottom() + 1));
}

void TqDateEdit::GetTextMargins(int &left, int &top) const
{
    const QRect r = lineRect();
    const QFontMetrics fm(Font()->ToQFont());
    left = r.left();
    // Centres the font's line height in the text area: a 17-pixel-high area and a 13-pixel font
    // give an offset of (17 - 13 + 1) / 2 = 2.
    top = r.top() + (r.height() - fm.height() + 1) / 2;
}

bool TqDateEdit::PaintWindow(vcl::TCanvas *canvas)
{
    // With the focus, the line edit paints itself; returning false leaves the normal painting to
    // it.
    if (Focused())
        return false;
    // An empty date is drawn as nothing, whatever the text holds.
    const QString text = FDate == EmptyDate ? QString() : Text();
    QLineEdit *e = LineEdit();
    canvas->Paint([&](QPainter &p) {
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->rect();
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        if (e->hasFrame())
            e->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, e);
        else
            p.fillRect(e->rect(), vcl::ColorToQColor(Color()));
        const QRect r = lineRect();
        const QFont font = Font()->ToQFont();
        const QFontMetrics fm(font);
        int left, top;
        GetTextMargins(left, top);
        const int w = fm.horizontalAdvance(text);
        int x = left;
        // Right alignment ends the text at the area's right edge: an area from 10 to 109 and
        // 40-pixel text give x = 110 - 40 = 70; centring gives (10 + 109 + 1 - 40) / 2 = 40.
        if (FAlignment == vcl::taRightJustify)
            x = r.right() + 1 - w;
        else if (FAlignment == vcl::taCenter)
            x = (r.left() + r.right() + 1 - w) / 2;
        // Clipping keeps long text inside the frame.
        p.setClipRect(r);
        p.setFont(font);
        p.setPen(vcl::ColorToQColor(Enabled() ? Font()->Color() : vcl::clGrayText));
        p.drawText(x, top + fm.ascent(), text);
    });
    return true;
}

// --- Calendar ----------------------------------------------------------------

void TqDateEdit::BotaoCalendarioClick(classes::TComponent *) { ChamaCalendario(); }

void TqDateEdit::ChamaCalendario()
{
    // The focus is taken first so the control that had it runs its own exit checks; if that
    // control keeps the focus, the picker does not open.
    if (!Focused()) {
        SetFocus();
        if (!Focused())
            return; // the control before would not let the focus go
    }
    // The unique_ptr frees the dialog when the call returns, whatever the modal result.
    std::unique_ptr<qCalendario::TfrmCalendario> form(new qCalendario::TfrmCalendario(vcl::Application()));
    const QString text = Text();
    // An empty or blank-mask text starts the grid on today; any other text is parsed with the
    // process date format.
    const rtl::TDateTime start = text.isEmpty() || text == EmptyMaskText() ? rtl::Date() : rtl::StrToDate(text);
    form->SetDate(start);
    if (form->ShowModal() == vcl::mrOk)
        SetText(rtl::FormatDateTime(rtl::FormatSettings().ShortDateFormat, form->GetDate()));
}

} // namespace qDateEdit
