#pragma once
// QvButtonLineEdit: a line edit with a small button inside its right edge.
#include "qvglobal.h"

#include <QIcon>
#include <QLineEdit>
#include <memory>

class QvButtonLineEditPrivate;

/**
 * A single-line edit with a push button embedded at its right edge, inside
 * the frame. A click on the button emits buttonClicked(); what it does is up
 * to the owner. The button shows the package's "..." picture until another
 * icon is set, and can be disabled on its own while the edit stays usable.
 *
 * @code
 * auto *city = new QvButtonLineEdit(form);
 * connect(city, &QvButtonLineEdit::buttonClicked, form, &Form::chooseCity);
 * @endcode
 */
class QVUTEIS_EXPORT QvButtonLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QIcon buttonIcon READ buttonIcon WRITE setButtonIcon RESET resetButtonIcon)
    Q_PROPERTY(bool buttonEnabled READ isButtonEnabled WRITE setButtonEnabled)
    Q_PROPERTY(bool buttonVisible READ isButtonVisible WRITE setButtonVisible)
    Q_PROPERTY(QString buttonToolTip READ buttonToolTip WRITE setButtonToolTip)

public:
    explicit QvButtonLineEdit(QWidget *parent = nullptr);
    ~QvButtonLineEdit() override;

    /// The picture on the button; a null icon brings back the default one.
    QIcon buttonIcon() const;
    void setButtonIcon(const QIcon &icon);
    void resetButtonIcon();
    /// Only the button is enabled or disabled; the edit keeps its state.
    bool isButtonEnabled() const;
    void setButtonEnabled(bool enabled);
    bool isButtonVisible() const;
    void setButtonVisible(bool visible);
    QString buttonToolTip() const;
    void setButtonToolTip(const QString &toolTip);

Q_SIGNALS:
    /// The button was clicked (or triggered from the keyboard, Alt+Down).
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    /// The name of the package bitmap of the default icon ("DOTS").
    virtual QString defaultIconName() const;
    /// Applies the default icon of defaultIconName(); subclasses call it
    /// from their constructor once they are complete.
    void applyDefaultIcon();

private:
    std::unique_ptr<QvButtonLineEditPrivate> const d;
};
