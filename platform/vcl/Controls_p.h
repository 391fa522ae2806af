#pragma once
// Private machinery of the visual layer: the classic look, and the report of
// exceptions that escape event handlers. Key codes and input routing:
// Input_p.h.
#include "Controls.h"
#include "UITypes.h"

#include <QPalette>
#include <Qt>
#include <exception>

class QStyle;

namespace vcl {
class TForm;
class TButton;
}

namespace vcl::detail {

/// The classic grey look: Qt's "Windows" style with fixed metrics and hints.
QStyle *classicStyle();
/// The fixed classic palette (no desktop theme leaks in).
QPalette classicPalette();

/// Reports an exception that escaped an event handler (Application's
/// HandleException); the Qt event loop must never see it.
void reportException(const std::exception *e);

} // namespace vcl::detail
