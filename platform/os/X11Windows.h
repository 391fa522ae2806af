#pragma once
// Finding windows by class and showing or hiding them, on the X display
// named by $DISPLAY. Without a reachable display (or a build without libX11)
// nothing is found and nothing is done.
#include "qvglobal.h"

#include <QString>

namespace os {

using WindowId = quint64;

/// True when the X display of $DISPLAY can be opened.
QVUTEIS_EXPORT bool XDisplayAvailable();

/// First window, top-level ones first, whose WM_CLASS class or instance name
/// equals className (regardless of case); 0 when none.
QVUTEIS_EXPORT WindowId FindWindowByClass(const QString &className);

/// Applies a show command (ShowCommand in ShellProcess.h): SW_HIDE withdraws
/// the window; SW_MINIMIZE, SW_SHOWMINIMIZED and SW_SHOWMINNOACTIVE iconify it;
/// the other commands map it. Returns whether it was viewable before; a 0 or
/// unknown window does nothing and gives false.
QVUTEIS_EXPORT bool ShowWindow(WindowId window, int showCmd);

/// Whether the window is mapped and viewable (false for 0 or an unknown window).
QVUTEIS_EXPORT bool IsWindowVisible(WindowId window);

} // namespace os
