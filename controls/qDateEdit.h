#pragma once
// qDateEdit: a date entry control. While it has the focus it carries a mask
// for day, month and year; without the focus it paints the date itself,
// aligned as configured. The date value follows the typing; loose input
// (missing leading zeros, two-digit years, missing parts) is read, an
// incomplete entry is completed from today when the user leaves (or
// rejected), and an entry without a non-zero digit is no date at all. The
// button opens the calendar picker.
#include "qExEdit.h"
#include "Types.h"
#include "qvglobal.h"

#include <cstdint>

namespace qDateEdit {

/// The value that stands for no date: the day before 1 January of year 1.
inline constexpr rtl::TDateTime EmptyDate = -693594.0;

/// The two-digit-year window, 0 to 99.
using TRangeCentury = uint8_t;

/// The date text rules of the date edit without a control: loose text to
/// "dd<sep>mm<sep>yyyy", its checks and its completion from today. The
/// separator is the format settings' date separator ("/" when unset).
struct QVUTEIS_EXPORT TDateTextRules {
    /// A two-digit year above it goes to the previous century; 0: off.
    int OverCentury = 0;
    /// Four-digit years in the display format.
    bool Century = true;

    static QChar sep();
    /// Loose text to "dd<sep>mm<sep>yyyy" (see TqDateEdit::FormatStrDate).
    QString FormatStrDate(const QString &text) const;
    void DecodeStrDate(const QString &text, int &day, int &month, int &year) const;
    bool IsValidDate(const QString &text) const;
    /// The date of a valid text, else EmptyDate.
    rtl::TDateTime GetDateInStr(const QString &text) const;
    /// The display text completed from today.
    QString AssumeDefaultDate(const QString &text) const;
    /// "dd<sep>mm<sep>yyyy" (or "yy" without Century).
    QString GetFormatMask() const;
    /// "!99<sep>99<sep>9999;1;<blank>" (or "99" years without Century).
    QString EditMask(QChar blank) const;

private:
    int completeYear(const QString &year) const;
};

class QVUTEIS_EXPORT TqDateEdit : public qExEdit::TqExEdit {
    Q_OBJECT
    Q_PROPERTY(vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AssumeDefault READ AssumeDefault WRITE SetAssumeDefault)
    Q_PROPERTY(QChar BaseChar READ BaseChar WRITE SetBaseChar)
    Q_PROPERTY(bool Century READ Century WRITE SetCentury)
    Q_PROPERTY(QString DateText READ GetDateText WRITE SetDateText)
    Q_PROPERTY(double DateValue READ GetDateValue WRITE SetDateValue)
    Q_PROPERTY(int OverCentury READ OverCentury WRITE SetOverCentury)
    Q_CLASSINFO("Event.OnDateError", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TqDateEdit(classes::TComponent *owner = nullptr);
    ~TqDateEdit() override;

    vcl::TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(vcl::TAlignment alignment);
    /// Complete an invalid entry on leaving instead of rejecting it.
    bool AssumeDefault() const { return FAssumeDefault; }
    void SetAssumeDefault(bool assume) { FAssumeDefault = assume; }
    /// The blank character of the mask; #0 is ignored.
    QChar BaseChar() const { return FBaseChar; }
    void SetBaseChar(QChar ch);
    /// Four-digit years (true) or two-digit years.
    bool Century() const { return FCentury; }
    void SetCentury(bool century);
    /// The date in the display format; an empty date gives zeros. Setting
    /// it reads loose text as typing does.
    QString GetDateText() const;
    void SetDateText(const QString &text);
    /// The date, or EmptyDate. Set values are stored as they are.
    rtl::TDateTime GetDateValue() const { return FDate; }
    void SetDateValue(rtl::TDateTime value);
    /// A two-digit year above it goes to the previous century; 0 switches
    /// the window off.
    int OverCentury() const { return FOverCentury; }
    void SetOverCentury(int value) { FOverCentury = TRangeCentury(qBound(0, value, 99)); }
    /// True while the user edits (from focus gained to an accepted exit).
    bool Editing() const { return FFocused; }

    // Date text operations: "dd<sep>mm<sep>yyyy" as FormatStrDate gives it.
    /// Digits and separators of `text`, in order.
    static QString ExtractInvalidChar(const QString &text);
    /// The n-th (from 1) field between separators, empty when missing.
    static QString GetMemberDate(const QString &text, int n);
    /// Loose text to "dd<sep>mm<sep>yyyy": two-digit day and month (missing
    /// ones 00), the year completed with today's leading digits (through
    /// OverCentury), a missing year 0000.
    QString FormatStrDate(const QString &text) const;
    static QString NoSpaces(const QString &text);
    static int Val(const QString &text);
    /// Day, month and year read at fixed positions; a two-digit year is
    /// completed through OverCentury.
    void DecodeStrDate(const QString &text, int &day, int &month, int &year) const;
    static bool IsLeapYear(int year);
    static int DaysInMonth(int month, int year);
    bool IsValidDate(const QString &text) const;
    /// No digit 1 to 9 in the text.
    static bool IsEmptyDate(const QString &text);
    /// The date of a valid text, else EmptyDate.
    rtl::TDateTime GetDateInStr(const QString &text) const;
    /// The display text of a normalised entry completed from today: missing
    /// year, month or day taken from today, a month above 12 made 12, a day
    /// past the month's end made its last day.
    QString AssumeDefaultDate(const QString &text) const;
    /// "dd<sep>mm<sep>yyyy" (or "yy" without Century).
    QString GetFormatMask() const;
    /// "!99<sep>99<sep>9999;1;<BaseChar>" (or "99" years without Century).
    QString GetEditMask() const;
    /// The edit's text of an empty entry: blanks and separators.
    QString EmptyMaskText() const;
    /// Where the unfocused text is drawn (left margin, top).
    void GetTextMargins(int &left, int &top) const;
    /// Opens the calendar picker on the date (today for an empty entry).
    void ChamaCalendario();

    vcl::TNotifyEvent OnDateError;

protected:
    QString DefaultGlyphName() const override { return QStringLiteral("QEditData"); }
    void Change() override;
    void KeyPress(QChar &key) override;
    void DoEnter() override;
    void DoExit() override;
    bool PaintWindow(vcl::TCanvas *canvas) override;
    bool WidgetEvent(QEvent *event) override;
    /// OnDateError or a beep, then all text selected and the focus kept.
    virtual void DateError();
    /// Applies the mask, keeping the date.
    void SetMask();
    /// Shows the date value.
    void DateChange();

private:
    void BotaoCalendarioClick(classes::TComponent *sender);
    QChar sep() const;
    TDateTextRules rules() const;
    QRect lineRect() const;

    vcl::TAlignment FAlignment = vcl::taLeftJustify;
    bool FAssumeDefault = true;
    QChar FBaseChar = QLatin1Char('_');
    bool FCentury = true;
    rtl::TDateTime FDate = EmptyDate;
    bool FFocused = false;
    TRangeCentury FOverCentury = 0;
    bool m_showingDate = false;
    bool m_clickFocus = false;
};

} // namespace qDateEdit
