/*
 * Implements a line edit for a CPF or CNPJ number, or for either one detected automatically.
 * applyKind() sets the mask for the chosen kind and installs a validator whose test is check().
 * Each text change runs update(), which calls check() again, records the detected kind and the
 * printed form, and emits validityChanged only when the validity flips. Changing the kind or the
 * alphanumeric setting applies everything again and keeps the bare number.
 */
#include "QvDocumentEdit.h"
#include "QvDocumentEdit_p.h"
#include "QvMaskedInput_p.h"
#include "QvWidgetsCommon_p.h"

#include "CheckDoc.h"
#include "QvValidators.h"

#include <QFocusEvent>

namespace {

// Either number: Acceptable when one of the two validators accepts it.
class CpfOrCnpjValidator : public QValidator {
public:
    CpfOrCnpjValidator(bool alnum, QObject *parent) : QValidator(parent), m_cpf(this), m_cnpj(this, alnum) {}
    // Each validator works on its own copy of the text and cursor. An acceptable CPF wins;
    // otherwise any CNPJ result that is not Invalid is returned with its rewritten text; otherwise
    // the CPF state is returned.
    State validate(QString &input, int &pos) const override
    {
        QString a = input, b = input;
        int pa = pos, pb = pos;
        const State sa = m_cpf.validate(a, pa);
        const State sb = m_cnpj.validate(b, pb);
        if (sa == Acceptable)
            return Acceptable;
        if (sb != Invalid) {
            input = b; // capitals of an alphanumeric CNPJ
            return sb;
        }
        return sa;
    }
    void fixup(QString &input) const override
    {
        // The CPF fixup goes first, and the CNPJ fixup runs only when the CPF fixup left the text
        // unchanged.
        QString a = input;
        m_cpf.fixup(a);
        if (a != input) {
            input = a;
            return;
        }
        m_cnpj.fixup(input);
    }

private:
    qvuteis::QvCpfValidator m_cpf;
    qvuteis::QvCnpjValidator m_cnpj;
};

} // namespace

QvDocumentEdit::QvDocumentEdit(QWidget *parent) : QLineEdit(parent), d(new QvDocumentEditPrivate(this))
{
    d->input = new QvMaskedInput(this);
    connect(this, &QLineEdit::textChanged, this, [this] { d->update(); });
    d->applyKind();
}

QvDocumentEdit::~QvDocumentEdit() = default;

void QvDocumentEditPrivate::applyKind()
{
    // The bare number is taken before the mask changes, so it can be retyped into the new layout.
    const QString keep = bare(q->text());
    delete validator;
    validator = nullptr;
    switch (kind) {
    case QvDocumentEdit::Cpf:
        input->setMask(QStringLiteral("999\\.999\\.999\\-99;1;_"));
        break;
    case QvDocumentEdit::Cnpj:
        input->setMask(alphanumeric ? QStringLiteral(">aa\\.aaa\\.aaa\\/aaaa\\-99;1;_")
                                    : QStringLiteral("99\\.999\\.999\\/9999\\-99;1;_"));
        break;
    case QvDocumentEdit::Automatic:
        // Without a mask, a number of either kind's length can be typed in Automatic.
        input->setMask(QString());
        break;
    }
    // Typing is limited by the mask, or in Automatic by the numbers' shapes.
    validator = new QvCheckValidator([this](const QString &t) { return check(t); },
                                     kind == QvDocumentEdit::Automatic ? new CpfOrCnpjValidator(alphanumeric, nullptr)
                                                                       : nullptr,
                                     q);
    q->setValidator(validator);
    q->setDocument(keep);
}

QString QvDocumentEditPrivate::bare(const QString &text) const
{
    QString r;
    for (QChar c : text) {
        // Only ASCII digits survive, plus ASCII letters in alphanumeric mode, which are
        // uppercased. For example, "12.ab3" gives "123", or "12AB3" in alphanumeric mode.
        if ((c >= u'0' && c <= u'9') || (alphanumeric && c.isLetter() && c.unicode() < 128))
            r += c.toUpper();
    }
    return r;
}

bool QvDocumentEditPrivate::check(const QString &text, QvDocumentEdit::Kind *found, QString *printed) const
{
    const QString number = bare(text);
    CheckDoc::TCheckDocMode kindFound = CheckDoc::moAutoDetect;
    QString out;
    const auto mode = kind == QvDocumentEdit::Cpf    ? CheckDoc::moCPF
                      : kind == QvDocumentEdit::Cnpj ? CheckDoc::moCGC
                                                     : CheckDoc::moAutoDetect;
    // An empty number is never passed to CheckDocNumber.
    const bool ok = !number.isEmpty() && CheckDoc::CheckDocNumber(number, mode, kindFound, out, alphanumeric);
    // With a fixed kind, a valid number is reported as the requested kind.
    if (ok && mode != CheckDoc::moAutoDetect)
        kindFound = mode;
    if (found)
        *found = !ok ? QvDocumentEdit::Automatic : kindFound == CheckDoc::moCPF ? QvDocumentEdit::Cpf : QvDocumentEdit::Cnpj;
    if (printed)
        *printed = ok ? out : QString();
    // A blank number is valid only when blankAllowed is set, and even then detected stays
    // Automatic and printed stays empty.
    return ok || (number.isEmpty() && blankAllowed);
}

void QvDocumentEditPrivate::update()
{
    // The detected kind and the printed form are refreshed on every change, whether the number is
    // valid or not.
    const bool now = check(q->text(), &detected, &printed);
    if (now != valid) {
        valid = now;
        emit q->validityChanged(valid);
    }
}

QvDocumentEdit::Kind QvDocumentEdit::kind() const { return d->kind; }

void QvDocumentEdit::setKind(Kind kind)
{
    if (kind == d->kind)
        return;
    d->kind = kind;
    d->applyKind();
}

bool QvDocumentEdit::isAlphanumeric() const { return d->alphanumeric; }

void QvDocumentEdit::setAlphanumeric(bool on)
{
    if (on == d->alphanumeric)
        return;
    d->alphanumeric = on;
    d->applyKind();
}

bool QvDocumentEdit::isBlankAllowed() const { return d->blankAllowed; }

void QvDocumentEdit::setBlankAllowed(bool allowed)
{
    d->blankAllowed = allowed;
    // Validity is recomputed at once, because blankAllowed changes the result for an empty edit.
    d->update();
}

QString QvDocumentEdit::document() const { return d->bare(text()); }

void QvDocumentEdit::setDocument(const QString &number)
{
    if (d->input->isMasked()) {
        // The mask's input positions take the characters in order.
        QString chars;
        // Only letters and digits are kept. For example, "12.345.678/0001-90" gives
        // "12345678000190", which retype places into the mask's positions in order.
        for (QChar c : number)
            if (c.isLetterOrNumber())
                chars += c;
        d->input->retype(chars);
    } else {
        setText(number);
    }
    d->update();
}

bool QvDocumentEdit::isValid() const { return d->valid; }
bool QvDocumentEdit::isBlank() const { return d->bare(text()).isEmpty(); }
QvDocumentEdit::Kind QvDocumentEdit::detectedKind() const { return d->detected; }
QString QvDocumentEdit::formattedDocument() const { return d->printed; }

void QvDocumentEdit::focusOutEvent(QFocusEvent *event)
{
    // Automatic shows a right number in its printed form.
    if (d->kind == Automatic && !d->printed.isEmpty() && text() != d->printed)
        setText(d->printed);
    QLineEdit::focusOutEvent(event);
}
