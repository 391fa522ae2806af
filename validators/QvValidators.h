#pragma once
// QValidator adapters of the registry-number and date checks, for plain Qt
// applications: Intermediate while the user types, Acceptable only when the
// check passes, fixup() adds the punctuation.
#include "qvglobal.h"

#include <QValidator>

namespace qvuteis {

/// CPF as 999.999.999-99 or 11 bare digits.
class QVUTEIS_EXPORT QvCpfValidator : public QValidator {
    Q_OBJECT
public:
    explicit QvCpfValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

/// CNPJ as 99.999.999/9999-99 or 14 bare characters; with `alphanumeric`,
/// the first 12 may also be letters (typed lower case, taken as capitals).
class QVUTEIS_EXPORT QvCnpjValidator : public QValidator {
    Q_OBJECT
    Q_PROPERTY(bool alphanumeric READ alphanumeric WRITE setAlphanumeric)
public:
    explicit QvCnpjValidator(QObject *parent = nullptr, bool alphanumeric = true);
    bool alphanumeric() const { return m_alnum; }
    void setAlphanumeric(bool on);
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    bool m_alnum;
};

/// State registration (inscrição estadual) of one state, by its two letters.
class QVUTEIS_EXPORT QvInscricaoEstadualValidator : public QValidator {
    Q_OBJECT
    Q_PROPERTY(QString uf READ uf WRITE setUf)
public:
    explicit QvInscricaoEstadualValidator(const QString &uf, QObject *parent = nullptr);
    QString uf() const { return m_uf; }
    void setUf(const QString &uf);
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    QString m_uf;
};

/// A date as dd/mm/yyyy: Acceptable only for a day that exists.
class QVUTEIS_EXPORT QvDateValidator : public QValidator {
    Q_OBJECT
public:
    explicit QvDateValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    /// "01022024" or "1/2/2024" become "01/02/2024" when that day exists.
    void fixup(QString &input) const override;
};

} // namespace qvuteis
