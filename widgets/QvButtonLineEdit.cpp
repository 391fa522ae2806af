/*
 * Puts the button inside the line edit as a trailing QAction, and forwards that action's triggered
 * signal as buttonClicked(). The icon comes either from the owner or from the package image named
 * by the virtual defaultIconName(). A customIcon flag stops applyDefaultIcon() from replacing an
 * icon the owner set. Alt+Down triggers the same action from the keyboard.
 */
#include "QvButtonLineEdit.h"
#include "QvButtonLineEdit_p.h"
#include "QvWidgetsCommon_p.h"

#include <QAction>
#include <QKeyEvent>
#include <QPixmap>

QvButtonLineEdit::QvButtonLineEdit(QWidget *parent) : QLineEdit(parent), d(new QvButtonLineEditPrivate)
{
    // The action starts with an empty icon that applyDefaultIcon() fills in. A virtual call made
    // in this constructor resolves to this class, so subclasses call applyDefaultIcon() again once
    // they are constructed.
    d->action = addAction(QIcon(), QLineEdit::TrailingPosition);
    d->action->setObjectName(QStringLiteral("qv_button"));
    connect(d->action, &QAction::triggered, this, &QvButtonLineEdit::buttonClicked);
    applyDefaultIcon();
}

QvButtonLineEdit::~QvButtonLineEdit() = default;

QString QvButtonLineEdit::defaultIconName() const { return QStringLiteral("DOTS"); }

void QvButtonLineEdit::applyDefaultIcon()
{
    if (d->customIcon)
        return;
    const QImage img = qvPackageImage(defaultIconName());
    // A missing package image gives a null image, which leaves the button with an empty icon.
    d->action->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
}

QIcon QvButtonLineEdit::buttonIcon() const { return d->action->icon(); }

void QvButtonLineEdit::setButtonIcon(const QIcon &icon)
{
    // A null icon counts as a reset, so the default picture comes back instead of the button going
    // blank.
    if (icon.isNull()) {
        resetButtonIcon();
        return;
    }
    d->customIcon = true;
    d->action->setIcon(icon);
}

void QvButtonLineEdit::resetButtonIcon()
{
    d->customIcon = false;
    applyDefaultIcon();
}

bool QvButtonLineEdit::isButtonEnabled() const { return d->action->isEnabled(); }
void QvButtonLineEdit::setButtonEnabled(bool enabled) { d->action->setEnabled(enabled); }
bool QvButtonLineEdit::isButtonVisible() const { return d->action->isVisible(); }
void QvButtonLineEdit::setButtonVisible(bool visible) { d->action->setVisible(visible); }
// When no tooltip was set, QAction reports its text as the tooltip, so that case reads back as an
// empty tooltip.
QString QvButtonLineEdit::buttonToolTip() const { return d->action->toolTip() == d->action->text() ? QString() : d->action->toolTip(); }
void QvButtonLineEdit::setButtonToolTip(const QString &toolTip) { d->action->setToolTip(toolTip); }

void QvButtonLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Alt+Down opens what the button opens, as a combo box does.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        // The key is consumed even when the button is hidden or disabled, so Alt+Down never
        // reaches QLineEdit.
        if (d->action->isEnabled() && d->action->isVisible())
            d->action->trigger();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
