#pragma once
// Private machinery of the visual layer: the classic look, key codes, and the
// routing of input from widgets to controls and forms.
#include "Controls.h"
#include "UITypes.h"

#include <QPalette>
#include <Qt>
#include <exception>

class QEvent;
class QKeyEvent;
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

word keyToVK(int qtKey, Qt::KeyboardModifiers modifiers);
int vkToKey(word vk);
TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

/// Reports an exception that escaped an event handler (Application's
/// HandleException); the Qt event loop must never see it.
void reportException(const std::exception *e);

class Dispatch {
public:
    /// Key event arriving at `receiver`: OnMessage, key preview, the
    /// control's key events, the dialog keys (Tab, Enter, Esc, arrows,
    /// accelerators), then the widget. True when the event was dealt with.
    static bool keyEvent(QObject *receiver, QKeyEvent *event);
    /// Focus arriving at a control: OnExit of the one before it in the form,
    /// OnEnter of this one. When the control before it raises out of its
    /// exit, or takes the focus back there, the focus returns to it (no
    /// OnEnter here) and the result is false.
    static bool focusIn(TWinControl *control, Qt::FocusReason reason);
    /// Moves the focus to `control`; false when the control before it
    /// refused to be left (a window that is not active refuses nothing).
    static bool takeFocus(TWinControl *control);
    /// Mouse press or release to drop: the press whose focus change the
    /// control before refused, and its release.
    static bool mouseRefused(QEvent *event);
    /// True while OnExit/OnEnter handlers run.
    static bool inFocusChange();
};

} // namespace vcl::detail
