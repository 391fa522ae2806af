#pragma once
// The standard message dialog and the routines that show it.
//
// CreateMessageDialog builds, in this creation order: the icon TImage
// "Image" (none for mtCustom), the word-wrapped TLabel "Message", then one
// TButton per kind of the set, in kind order, all of one width, named after
// the kind ("Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All",
// "NoToAll", "YesToAll", "Help", "Close"). The default button (Enter, and
// the first focus) is OK, else Yes, else Retry; the cancel button (Esc) is
// Cancel, else No, else OK. The caption is the type's name, or the
// application's title for mtCustom.
//
// Metrics (pixels, client coordinates):
//   icon 32 x 32 at (12, 12); text at x = 12, or 56 beside an icon, at most
//   360 wide, centred on the icon's height when shorter; buttons 25 high,
//   max(75, widest caption + 16) wide, 8 apart, centred, 16 below the
//   icon and text; 12 between everything and the client edges.
#include "Forms.h"
#include "UITypes.h"
#include "qvglobal.h"

#include <QString>

namespace vcl {

namespace MessageDialogMetrics {
constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int IconTextSpacing = 12;
constexpr int TextMaxWidth = 360;
constexpr int TextButtonSpacing = 16;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonSpacing = 8;
} // namespace MessageDialogMetrics

/// The form class of message dialogs.
class QVUTEIS_EXPORT TMessageForm : public TForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMessageForm(classes::TComponent *owner = nullptr);
};

/// The message dialog, not shown, owned by the application; the caller
/// frees it. An empty button set gives no buttons.
QVUTEIS_EXPORT TForm *CreateMessageDialog(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons);
/// Shows the message dialog centred on the screen; returns the modal result.
QVUTEIS_EXPORT int MessageDlg(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
/// As MessageDlg, at (x, y) on the screen (a negative coordinate centres).
QVUTEIS_EXPORT int MessageDlgPos(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                                 int x, int y);

/// Caption, name and modal result of a button kind.
QVUTEIS_EXPORT QString MsgDlgButtonCaption(TMsgDlgBtn kind);
QVUTEIS_EXPORT QString MsgDlgButtonName(TMsgDlgBtn kind);
QVUTEIS_EXPORT TModalResult MsgDlgButtonResult(TMsgDlgBtn kind);
/// Title of a dialog type ("Warning" ...; the application's title for mtCustom).
QVUTEIS_EXPORT QString MsgDlgTypeCaption(TMsgDlgType type);

} // namespace vcl
