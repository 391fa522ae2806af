/*
 * Gives a form Enter-to-next-field navigation and paints the focused line edit. The constructor
 * installs an application-wide event filter and follows QApplication::focusChanged. eventFilter
 * acts only on the widget that has the focus, only when it lies inside the form and its exact
 * class name is listed. It turns Enter and the arrows into synthetic Tab, Backtab or Right presses
 * sent to that same widget. The private part remembers which line edit is painted and the palette
 * it had, so unhighlight (also run by the destructor) can give it back.
 */
#include "QvEnterNavigator.h"
#include "QvEnterNavigator_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace {
// 32767 is QLineEdit's default maxLength, so it is read as "no limit"; a limit of exactly 32767 is
// treated the same way.
constexpr int kUnlimited = 32767; // QLineEdit's default maximum length
}

QvEnterNavigator::QvEnterNavigator(QWidget *form) : QObject(form), d(new QvEnterNavigatorPrivate)
{
    d->form = form;
    d->classNames = defaultClassNames();
    // The filter sits on the application, so key presses to any widget pass through eventFilter;
    // inForm and listed narrow them down to this form.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { d->focusChanged(now); });
    // A line edit that already has the focus when the navigator is created gets painted at once.
    d->focusChanged(QApplication::focusWidget());
}

QvEnterNavigator::~QvEnterNavigator()
{
    qApp->removeEventFilter(this);
    // Gives the painted edit its own palette back so the focus colour does not outlive the
    // navigator.
    d->unhighlight();
}

QStringList QvEnterNavigator::defaultClassNames()
{
    return {QStringLiteral("QLineEdit"),          QStringLiteral("QSpinBox"),
            QStringLiteral("QDoubleSpinBox"),     QStringLiteral("QDateEdit"),
            QStringLiteral("QTimeEdit"),          QStringLiteral("QDateTimeEdit"),
            QStringLiteral("QComboBox"),          QStringLiteral("QFontComboBox"),
            QStringLiteral("QCheckBox"),          QStringLiteral("QRadioButton"),
            QStringLiteral("QTableView"),         QStringLiteral("QTableWidget"),
            QStringLiteral("QvButtonLineEdit"),   QStringLiteral("QvDateEdit"),
            QStringLiteral("QvDocumentEdit"),     QStringLiteral("QvStateRegistrationEdit"),
            QStringLiteral("QvBitmapCheckBox")};
}

QWidget *QvEnterNavigator::form() const { return d->form; }
bool QvEnterNavigator::isEnabled() const { return d->enabled; }
void QvEnterNavigator::setEnabled(bool enabled) { d->enabled = enabled; }
bool QvEnterNavigator::arrowKeys() const { return d->arrowKeys; }
void QvEnterNavigator::setArrowKeys(bool on) { d->arrowKeys = on; }
bool QvEnterNavigator::autoSkip() const { return d->autoSkip; }
void QvEnterNavigator::setAutoSkip(bool on) { d->autoSkip = on; }
bool QvEnterNavigator::focusHighlight() const { return d->focusHighlight; }

void QvEnterNavigator::setFocusHighlight(bool on)
{
    d->focusHighlight = on;
    // Switching on paints the current focus widget immediately rather than waiting for the next
    // focus change.
    if (on)
        d->focusChanged(QApplication::focusWidget());
    else
        d->unhighlight();
}

QColor QvEnterNavigator::focusColor() const { return d->focusColor; }

void QvEnterNavigator::setFocusColor(const QColor &color)
{
    d->focusColor = color;
    // Recolours the edit already painted; savedPalette is left untouched, so unhighlight still
    // restores the original colours.
    if (d->highlighted) {
        QPalette p = d->highlighted->palette();
        p.setColor(QPalette::Base, color);
        d->highlighted->setPalette(p);
    }
}

QStringList QvEnterNavigator::classNames() const { return d->classNames; }
void QvEnterNavigator::setClassNames(const QStringList &names) { d->classNames = names; }

bool QvEnterNavigatorPrivate::listed(const QWidget *w) const
{
    // Compares the exact class name, so a subclass whose own name is not listed is left alone.
    return classNames.contains(QLatin1String(w->metaObject()->className()), Qt::CaseInsensitive);
}

bool QvEnterNavigatorPrivate::inForm(const QWidget *w) const
{
    // form is a QPointer and reads null once the form is deleted, after which no widget counts as
    // inside it.
    return form && w && (w == form || form->isAncestorOf(w));
}

void QvEnterNavigatorPrivate::unhighlight()
{
    if (highlighted)
        highlighted->setPalette(savedPalette);
    highlighted = nullptr;
}

void QvEnterNavigatorPrivate::focusChanged(QWidget *now)
{
    // The previous edit is restored before anything else, even when the new focus widget is not
    // one that gets painted.
    if (highlighted && highlighted != now)
        unhighlight();
    auto *edit = qobject_cast<QLineEdit *>(now);
    if (!focusHighlight || !edit || edit == highlighted || !inForm(edit))
        return;
    highlighted = edit;
    // The palette is saved before it is changed so unhighlight can put it back exactly.
    savedPalette = edit->palette();
    QPalette p = savedPalette;
    p.setColor(QPalette::Base, focusColor);
    edit->setPalette(p);
}

bool QvEnterNavigator::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the event go on to the widget unchanged.
    if (event->type() != QEvent::KeyPress || !d->enabled)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // The focus widget gets the key first; a key passed on to its parents
    // is not looked at again.
    if (!w || w != QApplication::focusWidget() || !d->inForm(w) || !d->listed(w))
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    // Keys with Ctrl, Alt or Meta keep their own meaning; Shift does not block translation.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool grid = qobject_cast<QAbstractItemView *>(w) != nullptr;
    // The synthetic press goes back through this filter. Tab, Backtab and Right are not in the
    // switch and carry no text, so they fall through to return false and are not translated a
    // second time. send returns true so the original key is consumed.
    auto send = [w](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(w, &e);
        return true;
    };
    switch (k->key()) {
    case Qt::Key_Backspace:
        // Backspace is always left to the widget, before the autoSkip test below.
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // QTableView and QTableWidget (derived from it) move one cell to the right on Enter.
        if (qobject_cast<QTableView *>(w))
            return send(Qt::Key_Right);
        return send(Qt::Key_Tab);
    case Qt::Key_Up:
        // Any item view keeps its arrows for moving between rows.
        if (d->arrowKeys && !grid)
            return send(Qt::Key_Backtab, Qt::ShiftModifier);
        return false;
    case Qt::Key_Down:
        if (d->arrowKeys && !grid)
            return send(Qt::Key_Tab);
        return false;
    default:
        break;
    }
    // At the last free place of a limited line edit the next character goes
    // to the next field instead.
    auto *edit = qobject_cast<QLineEdit *>(w);
    // With maxLength 8 and the cursor at 7, a printable key is consumed and a Tab is sent in its
    // place; at cursor 6 the key is typed normally.
    if (d->autoSkip && edit && !k->text().isEmpty() && k->text().at(0).isPrint()
        && edit->maxLength() != kUnlimited && edit->maxLength() == edit->cursorPosition() + 1)
        return send(Qt::Key_Tab);
    return false;
}
