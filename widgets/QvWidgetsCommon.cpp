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
