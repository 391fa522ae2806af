#include "PresetGlyph_p.h"

#include "Graphics.h"
#include "PackageResources.h"

#include <QFile>

namespace qvbuttons {

void LoadPresetGlyph(vcl::TBitmap *glyph, const QString &name)
{
    // The bitmaps live among the package resources (":/qvuteis/bitmaps").
    const QString path = classes::PackageResourcePath(QStringLiteral("bitmaps"), name, QStringLiteral(".bmp"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        glyph->Clear();
        return;
    }
    try {
        glyph->LoadFromBytes(file.readAll());
    } catch (const vcl::EInvalidGraphic &) {
        glyph->Clear();
    }
}

} // namespace qvbuttons
