#pragma once
// QvStateRegistrationEdit: an edit for a state registration number.
#include "qvglobal.h"

#include <QLineEdit>
#include <memory>

class QvStateRegistrationEditPrivate;

/**
 * An edit for a state registration (inscrição estadual) of one state, set
 * by its two letters in the state property. A state whose numbers have one
 * form gets that form's mask ("__.___.___-_" for Goiás); a state with
 * several forms (Bahia, Pernambuco, Rio Grande do Norte, São Paulo's rural
 * producers, Tocantins) takes the digits free and shows the number
 * punctuated once it is complete. "ISENTO" (exempt) is accepted when
 * exemptAllowed is on.
 */
class QVUTEIS_EXPORT QvStateRegistrationEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString state READ state WRITE setState)
    Q_PROPERTY(bool blankAllowed READ isBlankAllowed WRITE setBlankAllowed)
    Q_PROPERTY(bool exemptAllowed READ isExemptAllowed WRITE setExemptAllowed)
    Q_PROPERTY(QString registration READ registration WRITE setRegistration USER true)
    Q_PROPERTY(bool valid READ isValid NOTIFY validityChanged)

public:
    explicit QvStateRegistrationEdit(QWidget *parent = nullptr);
    ~QvStateRegistrationEdit() override;

    /// The state's two letters ("SP"); upper case.
    QString state() const;
    void setState(const QString &uf);
    /// The masks of the state's number forms ('0' a digit).
    QStringList masks() const;
    bool isBlankAllowed() const;
    void setBlankAllowed(bool allowed);
    bool isExemptAllowed() const;
    void setExemptAllowed(bool allowed);
    /// The number without punctuation ("P" kept for a rural producer), or
    /// "ISENTO".
    QString registration() const;
    void setRegistration(const QString &number);
    bool isValid() const;

Q_SIGNALS:
    void validityChanged(bool valid);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::unique_ptr<QvStateRegistrationEditPrivate> const d;
};
