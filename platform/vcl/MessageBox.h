#pragma once
// The simple message box: one text, a caption and a fixed set of buttons.
#include "qvglobal.h"

#include <QString>
#include <functional>

namespace vcl {

// Button sets and icons, combinable as in the classic message-box call.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};
// Results.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

/// Shows a modal message box and returns the button chosen (IDOK ...).
/// An empty caption shows the application's title.
QVUTEIS_EXPORT int MessageBox(const QString &text, const QString &caption, unsigned flags);
/// MessageBox with the application's title and one OK button.
QVUTEIS_EXPORT void ShowMessage(const QString &text);

/// Replaces the interactive box, e.g. by a console or a test recorder; the
/// hook returns the button result. An empty function restores the box.
using MessageBoxHook = std::function<int(const QString &text, const QString &caption, unsigned flags)>;
QVUTEIS_EXPORT void SetMessageBoxHook(MessageBoxHook hook);

} // namespace vcl
