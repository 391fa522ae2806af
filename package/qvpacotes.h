#pragma once
#include "qvglobal.h"

namespace qvpacotes {

/// Shows the simple message box "qvpacote" and returns when it is closed.
QVUTEIS_EXPORT void xQvPacote();

} // namespace qvpacotes
