#pragma once
// QvDocumentEdit: an edit for a CPF or CNPJ number.
#include "qvglobal.h"

#include <QLineEdit>
#include <memory>

class QvDocumentEditPrivate;

/**
 * An edit for a Brazilian taxpayer number: the CPF of a person, the CNPJ of
 * a company, or either (Automatic, the kind found by its length). With CPF
 * and CNPJ the edit carries the number's mask ("___.___.___-__"); Automatic
 * takes the number typed with or without punctuation and shows it punctuated
 * once it checks, when the edit loses the focus.
 *
 * isValid() tells whether the check digits are right (or the edit is blank
 * and blankAllowed is on); validityChanged() reports each change of it.
 * document() gives the number without punctuation.
 */
class QVUTEIS_EXPORT QvDocumentEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind)
    Q_PROPERTY(bool alphanumeric READ isAlphanumeric WRITE setAlphanumeric)
    Q_PROPERTY(bool blankAllowed READ isBlankAllowed WRITE setBlankAllowed)
    Q_PROPERTY(QString document READ document WRITE setDocument USER true)
    Q_PROPERTY(bool valid READ isValid NOTIFY validityChanged)
    Q_PROPERTY(Kind detectedKind READ detectedKind)

public:
    enum Kind { Cpf, Cnpj, Automatic };
    Q_ENUM(Kind)

    explicit QvDocumentEdit(QWidget *parent = nullptr);
    ~QvDocumentEdit() override;

    Kind kind() const;
    void setKind(Kind kind);
    /// A CNPJ's first twelve places may be letters (issued since July 2026).
    bool isAlphanumeric() const;
    void setAlphanumeric(bool on);
    /// A blank edit counts as valid (the default).
    bool isBlankAllowed() const;
    void setBlankAllowed(bool allowed);

    /// The digits (and letters of an alphanumeric CNPJ) typed, without
    /// punctuation.
    QString document() const;
    /// Puts a number, punctuated or bare, into the edit.
    void setDocument(const QString &number);
    /// The number checks, or the edit is blank and blank is allowed.
    bool isValid() const;
    /// True when nothing is typed.
    bool isBlank() const;
    /// The kind of a valid number (in Automatic: the one that matched);
    /// Automatic when the number is not valid.
    Kind detectedKind() const;
    /// The number in its printed form when it is valid, else empty.
    QString formattedDocument() const;

Q_SIGNALS:
    void validityChanged(bool valid);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::unique_ptr<QvDocumentEditPrivate> const d;
};
