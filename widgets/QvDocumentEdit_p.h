/*
 * Holds QvDocumentEdit's settings (kind, alphanumeric, blankAllowed), its masked-input helper and
 * validator, and the last computed validity, detected kind and printed form.
 */
#pragma once
#include "QvDocumentEdit.h"

class QvMaskedInput;
class QValidator;

class QvDocumentEditPrivate {
public:
    explicit QvDocumentEditPrivate(QvDocumentEdit *q) : q(q) {}
    void applyKind();
    void update();
    QString bare(const QString &text) const;
    /// The check of `text`: valid, and the kind found and printed form.
    bool check(const QString &text, QvDocumentEdit::Kind *found = nullptr, QString *printed = nullptr) const;

    QvDocumentEdit *const q;
    QvMaskedInput *input = nullptr;
    QValidator *validator = nullptr;
    QvDocumentEdit::Kind kind = QvDocumentEdit::Cpf;
    QvDocumentEdit::Kind detected = QvDocumentEdit::Automatic;
    QString printed;
    bool alphanumeric = false;
    bool blankAllowed = true;
    // Starts true to match a blank edit while blankAllowed is on by default.
    bool valid = true;
};
