#pragma once
// Input routing of the visual layer (Input.cpp): Qt keys to virtual-key codes
// and back, and key, mouse and focus events from the widgets to the controls
// and forms.
#include "Controls.h"
#include "UITypes.h"

#include <Qt>

class QEvent;
class QKeyEvent;
class QObject;

namespace vcl::detail {

/// The key map: a Qt key (the keypad modifier tells the number pad) to its
/// virtual-key code (0 for none), and back (Qt::Key_unknown for none). Menu
/// shortcuts use the same map.
word keyToVK(int qtKey, Qt::KeyboardModifiers modifiers);
int vkToKey(word vk);
TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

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
