#pragma once
#include "QvDateEdit.h"

#include "qDateEdit.h"

#include <QPointer>

class QvMaskedInput;
class QFrame;

class QvDateEditPrivate {
public:
    explicit QvDateEditPrivate(QvDateEdit *q) : q(q) {}
    qDateEdit::TDateTextRules rules() const { return qDateEdit::TDateTextRules{overCentury, century}; }
    /// The date of a normalised text; null when it is none.
    QDate dateOf(const QString &normal) const;
    QString display(const QDate &date) const;
    void setValue(const QDate &date);
    void showDisplay();
    void enterEditing();
    bool inRange(const QDate &date) const;
    QDate bounded(const QDate &date) const;
    /// Leaves the editing state; false when the entry is refused.
    bool leave();

    QvDateEdit *const q;
    QvMaskedInput *input = nullptr;
    QDate value;
    QDate minimum = QvDateEdit::defaultMinimumDate();
    QDate maximum = QvDateEdit::defaultMaximumDate();
    int overCentury = 0;
    bool century = true;
    bool emptyAllowed = true;
    bool assumeDefault = true;
    bool editing = false;
    bool clickFocus = false;
    bool calendarPopup = true;
    bool settingText = false;
    QPointer<QFrame> popup;
};
