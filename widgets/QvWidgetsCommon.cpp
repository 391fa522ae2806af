/*
 * Holds shared helpers: loading a package bitmap as a transparent QImage, and QvCheckValidator,
 * which joins an optional shape validator with a check function.
 */
#include "QvWidgetsCommon_p.h"

#include "Bitmap.h"

QImage qvPackageImage(const QString &name)
{
    vcl::TBitmap bmp;
    if (!bmp.LoadFromResourceName(name))
        return QImage();
    bmp.SetTransparent(true);
    return bmp.DrawImage();
}

QvCheckValidator::QvCheckValidator(std::function<bool(const QString &)> check, QValidator *shape, QObject *parent)
    : QValidator(parent), m_check(std::move(check)), m_shape(shape)
{
    if (m_shape)
        m_shape->setParent(this);
}

QValidator::State QvCheckValidator::validate(QString &input, int &pos) const
{
    // Invalid from shape wins. Otherwise the check alone decides between Acceptable and
    // Intermediate.
    if (m_shape && m_shape->validate(input, pos) == Invalid)
        return Invalid;
    return m_check(input) ? Acceptable : Intermediate;
}

void QvCheckValidator::fixup(QString &input) const
{
    if (m_shape)
        m_shape->fixup(input);
}
