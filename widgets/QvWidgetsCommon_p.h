#pragma once
// Helpers shared by the widgets of this folder.
#include <QImage>
#include <QString>
#include <QValidator>
#include <functional>

/// The package bitmap `name` with its transparent colour (the bottom-left
/// pixel) left out; a null image when the package has none of that name.
QImage qvPackageImage(const QString &name);

/// The QValidator of a checking widget: Acceptable exactly when the widget's
/// check passes on the text, Intermediate otherwise, Invalid only where the
/// optional `shape` validator (owned) refuses what is typed.
class QvCheckValidator : public QValidator {
public:
    QvCheckValidator(std::function<bool(const QString &)> check, QValidator *shape, QObject *parent);
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    std::function<bool(const QString &)> m_check;
    QValidator *m_shape;
};
