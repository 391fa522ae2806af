#pragma once
#include "qvglobal.h"

#include <cstdint>

namespace rtl {

/// Horizontal alignment of text.
enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

/// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

} // namespace rtl
