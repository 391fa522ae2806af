#pragma once
// Loading of the preset buttons' glyphs from the package's bitmaps.
#include "Bitmap.h"

#include <QString>

namespace qvbuttons {

/// Loads the package bitmap `name` (matched regardless of case) into
/// `glyph`; a bitmap that is missing or unreadable leaves the glyph empty.
void LoadPresetGlyph(vcl::TBitmap *glyph, const QString &name);

} // namespace qvbuttons
