/*
 * Implements the state registration edit in two modes chosen by applyState from the forms listed
 * by qFuncoes::MascarasIE. A state with one form and ISENTO not allowed gets a QvMaskedInput mask.
 * Otherwise typing is free: the forms are shown as a placeholder, and a shape validator limits the
 * characters unless ISENTO may be typed. Every text change runs update, which re-checks the text
 * and emits validityChanged only when the result changes. setState and setExemptAllowed rebuild
 * the mode and carry the registration over.
 */
#include "QvStateRegistrationEdit.h"
#include "QvMaskedInput_p.h"
#include "QvStateRegistrationEdit_p.h"
#include "QvWidgetsCommon_p.h"

#include "QvValidators.h"
#include "qFuncoesIE.h"

#include <QFocusEvent>

namespace {

// Matched after trimming and without regard to case, so " isento" counts too.
const QString kExempt = QStringLiteral("ISENTO");

// A mask of the state table ('0' a digit, 'P' the rural letter) in the
// edit-mask language: required digits, literals escaped.
QString editMask(const QString &ieMask)
{
    // Example: "00.000.000-0" becomes "00\.000\.000\-0;1;_". Every character other than '0',
    // including 'P', becomes an escaped fixed literal.
    QString r;
    for (QChar c : ieMask) {
        if (c == u'0')
            r += u'0';
        else
            r += QLatin1Char('\\') + c;
    }
    return r + QStringLiteral(";1;_");
}

} // namespace

QvStateRegistrationEdit::QvStateRegistrationEdit(QWidget *parent)
    : QLineEdit(parent), d(new QvStateRegistrationEditPrivate(this))
{
    d->input = new QvMaskedInput(this);
    // Validity follows every text change, whether typed, retyped by the mask or set by code.
    connect(this, &QLineEdit::textChanged, this, [this] { d->update(); });
    d->applyState();
}

QvStateRegistrationEdit::~QvStateRegistrationEdit() = default;

bool QvStateRegistrationEditPrivate::exempt(const QString &text) const
{
    return exemptAllowed && text.trimmed().compare(kExempt, Qt::CaseInsensitive) == 0;
}

void QvStateRegistrationEditPrivate::applyState()
{
    // Read before the mode changes, because registration() reads the current text; it is put back
    // at the end through the new mode.
    const QString keep = q->registration();
    masks = qFuncoes::MascarasIE(uf);
    // The old validator is deleted before its replacement is made; its shape validator, a child of
    // it, goes with it.
    delete validator;
    // Letters cannot be typed through the mask, so allowing ISENTO always forces free typing.
    if (masks.size() == 1 && !exemptAllowed) {
        input->setMask(editMask(masks.first()));
        q->setPlaceholderText(QString());
    } else {
        input->setMask(QString());
        // With forms "A" and "B", the placeholder reads "A | B".
        q->setPlaceholderText(masks.join(QStringLiteral(" | ")));
    }
    // Free typing is limited to the state's characters, unless ISENTO may
    // be typed.
    QValidator *shape = input->isMasked() || exemptAllowed ? nullptr : new qvuteis::QvInscricaoEstadualValidator(uf, nullptr);
    // The validator answers Intermediate rather than Invalid for an incomplete number, so typing
    // can go on.
    validator = new QvCheckValidator([this](const QString &t) { return check(t); }, shape, q);
    q->setValidator(validator);
    q->setRegistration(keep);
}

bool QvStateRegistrationEditPrivate::check(const QString &text) const
{
    // Text with no letters or digits counts as blank, so an empty mask such as "__.___.___-_" is
    // blank.
    bool blank = true;
    for (QChar c : text)
        if (c.isLetterOrNumber())
            blank = false;
    return (blank && blankAllowed) || exempt(text) || qFuncoes::ValidaIE(text, uf);
}

void QvStateRegistrationEditPrivate::update()
{
    const bool now = check(q->text());
    // The signal fires only on a change, not on every keystroke.
    if (now != valid) {
        valid = now;
        emit q->validityChanged(valid);
    }
}

QString QvStateRegistrationEdit::state() const { return d->uf; }

void QvStateRegistrationEdit::setState(const QString &uf)
{
    // " sp" becomes "SP"; the same state as before returns without rebuilding the mode.
    const QString u = uf.trimmed().toUpper();
    if (u == d->uf)
        return;
    d->uf = u;
    d->applyState();
    d->update();
}

QStringList QvStateRegistrationEdit::masks() const { return d->masks; }
bool QvStateRegistrationEdit::isBlankAllowed() const { return d->blankAllowed; }

void QvStateRegistrationEdit::setBlankAllowed(bool allowed)
{
    d->blankAllowed = allowed;
    // No rebuild is needed, since check reads blankAllowed each time it runs.
    d->update();
}

bool QvStateRegistrationEdit::isExemptAllowed() const { return d->exemptAllowed; }

void QvStateRegistrationEdit::setExemptAllowed(bool allowed)
{
    if (allowed == d->exemptAllowed)
        return;
    d->exemptAllowed = allowed;
    d->applyState();
    d->update();
}

QString QvStateRegistrationEdit::registration() const
{
    // "isento " gives "ISENTO".
    if (d->exempt(text()))
        return kExempt;
    QString r;
    for (QChar c : text())
        if (c.isDigit() || c.toUpper() == u'P')
            r += c.toUpper();
    return r;
}

void QvStateRegistrationEdit::setRegistration(const QString &number)
{
    if (d->input->isMasked()) {
        // In masked mode only digits are retyped; a 'P' in the mask is already a literal.
        // "12.345.678-9" is retyped as "123456789".
        QString digits;
        for (QChar c : number)
            if (c.isDigit())
                digits += c;
        d->input->retype(digits);
    } else {
        const QString f = qFuncoes::FormataIE(number, d->uf);
        // When FormataIE returns empty, the number is shown as given.
        setText(f.isEmpty() ? number : f);
    }
    // Also covers text that did not change, when textChanged does not fire but the state or mode
    // has.
    d->update();
}

bool QvStateRegistrationEdit::isValid() const { return d->valid; }

void QvStateRegistrationEdit::focusOutEvent(QFocusEvent *event)
{
    // Free typing: a number of the state's length is shown punctuated.
    if (!d->input->isMasked() && !d->exempt(text())) {
        const QString f = qFuncoes::FormataIE(text(), d->uf);
        // setText is skipped when the text already has the printed form.
        if (!f.isEmpty() && f != text())
            setText(f);
    }
    QLineEdit::focusOutEvent(event);
}
