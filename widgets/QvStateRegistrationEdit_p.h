/*
 * Holds the edit's settings and derived state: the state letters and their forms, the flags, the
 * masked-input helper and validator rebuilt by applyState, and the last validity reported.
 */
#pragma once
#include "QvStateRegistrationEdit.h"

#include <QStringList>

class QvMaskedInput;
class QValidator;

class QvStateRegistrationEditPrivate {
public:
    explicit QvStateRegistrationEditPrivate(QvStateRegistrationEdit *q) : q(q) {}
    void applyState();
    void update();
    bool exempt(const QString &text) const;
    bool check(const QString &text) const;

    QvStateRegistrationEdit *const q;
    QvMaskedInput *input = nullptr;
    QValidator *validator = nullptr;
    QString uf;
    QStringList masks;
    bool blankAllowed = true;
    bool exemptAllowed = false;
    bool valid = true;
};
