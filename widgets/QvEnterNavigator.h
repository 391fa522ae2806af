#pragma once
// QvEnterNavigator: Enter moves to the next field of a form.
#include "qvglobal.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <memory>

class QWidget;
class QvEnterNavigatorPrivate;

/**
 * Gives a form the keyboard habits of character-mode data entry: Enter and
 * the down arrow move the focus to the next field, the up arrow to the
 * previous one, a limited line edit about to be full passes the focus on by
 * itself (autoSkip), and the line edit that has the focus is painted in
 * focusColor. In a table view Enter moves one cell to the right and the
 * arrows keep their meaning.
 *
 * Only widgets whose class name is in classNames are handled (exactly that
 * class, not one derived from it): a QPlainTextEdit, a QTextEdit and a push
 * button keep their Enter. Create one per form:
 *
 * @code
 * new QvEnterNavigator(this);   // in the form's constructor
 * @endcode
 */
class QVUTEIS_EXPORT QvEnterNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool arrowKeys READ arrowKeys WRITE setArrowKeys)
    Q_PROPERTY(bool autoSkip READ autoSkip WRITE setAutoSkip)
    Q_PROPERTY(bool focusHighlight READ focusHighlight WRITE setFocusHighlight)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(QStringList classNames READ classNames WRITE setClassNames)

public:
    /// Acts on the widgets of `form` (the form and everything inside it);
    /// the navigator is a child of the form and ends with it.
    explicit QvEnterNavigator(QWidget *form);
    ~QvEnterNavigator() override;

    QWidget *form() const;
    /// The key translation is on (the default). The highlight does not
    /// depend on it.
    bool isEnabled() const;
    void setEnabled(bool enabled);
    /// Up and down arrows move between fields (the default).
    bool arrowKeys() const;
    void setArrowKeys(bool on);
    /// A line edit with a maximum length passes the focus on when a key is
    /// typed at its last free position (the default).
    bool autoSkip() const;
    void setAutoSkip(bool on);
    /// The focused line edit gets focusColor as its background (the
    /// default); it gets its own colours back when it loses the focus.
    bool focusHighlight() const;
    void setFocusHighlight(bool on);
    /// Yellow unless set.
    QColor focusColor() const;
    void setFocusColor(const QColor &color);
    /// Class names (QMetaObject::className()) of the widgets handled,
    /// compared without regard to case.
    QStringList classNames() const;
    void setClassNames(const QStringList &names);
    static QStringList defaultClassNames();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QvEnterNavigatorPrivate> const d;
};
