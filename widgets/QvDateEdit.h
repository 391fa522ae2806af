#pragma once
// QvDateEdit: a dd/mm/yyyy date edit with a calendar pop-up.
#include "QvButtonLineEdit.h"

#include <QDate>

class QvDateEditPrivate;

/**
 * A date entry in the Brazilian order, day/month/year. While it has the
 * focus the edit carries the mask "__/__/____"; typing is loose: "5/1/12"
 * reads as 05/01/2012 (a short year takes today's leading digits, or the
 * previous century's above overCentury). On leaving, an incomplete entry is
 * completed from today (day, month or year left out) and limited to a real
 * day; with assumeDefault off it is refused instead: dateError() is emitted
 * and the edit keeps the focus. An entry without a digit other than 0 is no
 * date (a null QDate), which emptyAllowed decides on.
 *
 * The button (or Alt+Down) opens a month calendar.
 */
class QVUTEIS_EXPORT QvDateEdit : public QvButtonLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate RESET clear NOTIFY dateChanged USER true)
    Q_PROPERTY(QDate minimumDate READ minimumDate WRITE setMinimumDate RESET clearMinimumDate)
    Q_PROPERTY(QDate maximumDate READ maximumDate WRITE setMaximumDate RESET clearMaximumDate)
    Q_PROPERTY(bool emptyAllowed READ isEmptyAllowed WRITE setEmptyAllowed)
    Q_PROPERTY(bool assumeDefault READ assumeDefault WRITE setAssumeDefault)
    Q_PROPERTY(bool century READ century WRITE setCentury)
    Q_PROPERTY(int overCentury READ overCentury WRITE setOverCentury)
    Q_PROPERTY(bool calendarPopup READ calendarPopup WRITE setCalendarPopup)

public:
    explicit QvDateEdit(QWidget *parent = nullptr);
    ~QvDateEdit() override;

    /// The date, or a null QDate for no date (also while an entry is
    /// incomplete). Qt Designer shows a null date as the minimum date and
    /// writes it into the form only when it was changed there.
    QDate date() const;
    /// Sets the date (a null date empties the edit); a date out of range is
    /// ignored.
    void setDate(const QDate &date);
    /// No date.
    void clear();
    /// The range of dates accepted: 14/09/1752 to 31/12/9999 unless set
    /// (QDateEdit's); a null date sets the default again.
    QDate minimumDate() const;
    void setMinimumDate(const QDate &date);
    void clearMinimumDate();
    QDate maximumDate() const;
    void setMaximumDate(const QDate &date);
    void clearMaximumDate();
    static QDate defaultMinimumDate() { return QDate(1752, 9, 14); }
    static QDate defaultMaximumDate() { return QDate(9999, 12, 31); }
    /// Leaving the edit without a date is accepted (the default).
    bool isEmptyAllowed() const;
    void setEmptyAllowed(bool allowed);
    /// Complete or limit an entry on leaving instead of refusing it
    /// (the default).
    bool assumeDefault() const;
    void setAssumeDefault(bool assume);
    /// Four-digit years (the default) or two.
    bool century() const;
    void setCentury(bool century);
    /// Two-digit years above it belong to the previous century; 0 (the
    /// default) switches this off.
    int overCentury() const;
    void setOverCentury(int year);
    /// The button opens the calendar (the default); off hides the button.
    bool calendarPopup() const;
    void setCalendarPopup(bool on);

    /// Opens the calendar on the date (today when there is none).
    void showCalendar();

Q_SIGNALS:
    void dateChanged(const QDate &date);
    /// An entry was refused on leaving; the edit keeps the focus.
    void dateError();

protected:
    QString defaultIconName() const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<QvDateEditPrivate> const d;
};
