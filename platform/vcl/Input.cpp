/*
 * Sits between Qt and the controls: TApplication::eventFilter sees every key and mouse event sent
 * to a widget and hands key events to Dispatch::keyEvent. keyEvent turns the Qt key into a
 * virtual-key code and runs it through OnMessage, the form's dialog keys, key preview and the
 * control's KeyDown/KeyPress handlers. If the key survives, a rewritten copy goes back to the
 * widget, listed in passThrough so the filter ignores it. focusIn runs DoExit/DoEnter and, when
 * focus is refused, records the refusal. takeFocus and mouseRefused read that record, the latter
 * to drop the mouse press and release that caused the refused change.
 */
#include "Input_p.h"

#include "Controls_p.h"
#include "Forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

// Input routing: Qt keys to virtual-key codes and back, and key, mouse and
// focus events from the widgets to the controls and forms: OnMessage, key
// preview, the dialog keys and accelerators, the focus checks (OnExit/OnEnter
// and a refused focus change stopping the press that asked for it).

namespace vcl {

// --- Keys --------------------------------------------------------------------

namespace detail {

// Qt's digit and letter key codes equal their ASCII codes, so they pass through unchanged. Keypad
// digits are the exception: Key_5 with KeypadModifier gives VK_NUMPAD0 + 5. Punctuation is told
// apart by the keypad flag. A key not listed gives 0, which keyEvent treats as having no virtual
// key, so OnMessage and KeyDown never see it.
word keyToVK(int key, Qt::KeyboardModifiers mods)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return mods.testFlag(Qt::KeypadModifier) ? word(VK_NUMPAD0 + (key - Qt::Key_0)) : word(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return word(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return word(VK_F1 + (key - Qt::Key_F1));
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : word(0);
    case Qt::Key_Plus: return keypad ? VK_ADD : word(0xBB);
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : word(0xBD);
    case Qt::Key_Period: return keypad ? VK_DECIMAL : word(0xBE);
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : word(0xBF);
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
    }
}

// Maps only a subset back to Qt, used when OnMessage rewrites WParam. Keypad digits become plain
// Qt digits, F keys stop at F12, and anything else gives Key_unknown.
int vkToKey(word vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: return Qt::Key_unknown;
    }
}

// Keyboard modifiers and held mouse buttons fold into one set; modifiers other than Shift, Alt and
// Ctrl are dropped.
TShiftState shiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier)
        s |= ssShift;
    if (mods & Qt::AltModifier)
        s |= ssAlt;
    if (mods & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

} // namespace detail

// --- Input routing -----------------------------------------------------------

namespace detail {

namespace {

// Holds the addresses of the key events deliver is sending right now, so the filter passes those
// copies on instead of dispatching them a second time.
QList<const QEvent *> &passThrough()
{
    static QList<const QEvent *> list;
    return list;
}

// Nesting depth of focusIn; inFocusChange reports whether DoExit or DoEnter is running.
int g_focusDepth = 0;
// A mouse press whose focus change was refused is not delivered, nor its release.
bool g_pressRefused = false;
// Set by mouseRefused when it drops a press, so the release of that press is dropped too.
bool g_releaseSwallowed = false;
// The control whose focus request the control before it refused last.
QPointer<TWinControl> g_refused;

// Rebuilds the typed text after OnMessage changes the key. Letters are lower case unless Shift is
// held: 'A' + 32 gives 'a'. Keys not covered give empty text.
QString textForKey(word vk, TShiftState shift)
{
    switch (vk) {
    case VK_TAB: return QStringLiteral("\t");
    case VK_RETURN: return QStringLiteral("\r");
    case VK_ESCAPE: return QStringLiteral("\x1b");
    case VK_BACK: return QStringLiteral("\b");
    case VK_SPACE: return QStringLiteral(" ");
    default: break;
    }
    if (vk >= 'A' && vk <= 'Z')
        return QString(QChar(shift.testFlag(ssShift) ? vk : vk + 32));
    if (vk >= '0' && vk <= '9')
        return QString(QChar(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return QString(QChar('0' + vk - VK_NUMPAD0));
    return {};
}

// Accepting the event and returning true stops Qt from delivering the original.
bool swallow(QKeyEvent *e)
{
    e->accept();
    return true;
}

/// Delivers the (possibly rewritten) key event to the widget, past our filter.
bool deliver(QWidget *w, QKeyEvent *e, int key, Qt::KeyboardModifiers mods, const QString &text)
{
    // Keeps the native scan code, repeat flag and count of the original and replaces only the key,
    // modifiers and text.
    QKeyEvent copy(e->type(), key, mods, e->nativeScanCode(), e->nativeVirtualKey(), e->nativeModifiers(), text,
                   e->isAutoRepeat(), ushort(e->count()));
    // The copy lives on this stack frame, so its address is listed only while sendEvent runs.
    passThrough().append(&copy);
    QCoreApplication::sendEvent(w, &copy);
    passThrough().removeOne(&copy);
    return swallow(e);
}

bool isArrow(word vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN; }

} // namespace

bool Dispatch::inFocusChange() { return g_focusDepth > 0; }

// Returns false when the previous control refused to be left. It returns true at once when there
// is no form or the control already has the focus. m_focused and m_requestedActive point at the
// new control before DoExit runs, so a DoExit that sets m_requestedActive back to itself is read
// as a refusal.
bool Dispatch::focusIn(TWinControl *control, Qt::FocusReason reason)
{
    TForm *form = control->ParentForm();
    if (!form || form->m_focused == control)
        return true;
    // QPointers, because DoExit or DoEnter may destroy either control.
    QPointer<TWinControl> previous = form->m_focused;
    QPointer<TWinControl> self(control);
    form->m_focused = control;
    form->m_requestedActive = control;
    ++g_focusDepth;
    bool failed = false;
    std::exception_ptr error;
    if (previous && previous != control) {
        try {
            previous->DoExit();
        } catch (...) {
            error = std::current_exception();
            // An exception from DoExit counts as a refusal; it is reported only after the depth is
            // restored.
            failed = true;
        }
        // A control that refuses to be left keeps the focus.
        if (!failed && previous && form->m_requestedActive == previous.data())
            failed = true;
    }
    // A refusal holds only while the previous control still exists and can take the focus.
    // Otherwise failed is cleared and the new control gets DoEnter anyway.
    if (failed && previous && previous->CanFocus()) {
        // Qt gives the focus before it delivers the press: the press that
        // asked for this focus must not act either (a button's click).
        if (reason == Qt::MouseFocusReason)
            g_pressRefused = true;
        // Tells takeFocus which control lost out.
        g_refused = self;
        form->m_focused = previous;
        form->m_requestedActive = previous;
        // m_focused already names previous, so a focusIn for previous returns at once without
        // running DoExit again.
        previous->m_widget->setFocus(Qt::OtherFocusReason);
    } else {
        failed = false;
        try {
            if (self)
                self->DoEnter();
        } catch (...) {
            error = std::current_exception();
        }
    }
    // Lowered before reporting, so inFocusChange is false while reportException runs.
    --g_focusDepth;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            reportException(&e);
        } catch (...) {
            reportException(nullptr);
        }
    }
    return !failed;
}

// True when the control ends up focused. g_refused is cleared before and after SetFocus, so only a
// refusal during this call counts. A control destroyed during SetFocus also counts as refused.
bool Dispatch::takeFocus(TWinControl *control)
{
    if (control->Focused())
        return true;
    g_refused = nullptr;
    QPointer<TWinControl> self(control);
    control->SetFocus();
    const bool refused = !self || g_refused == self;
    g_refused = nullptr;
    return !refused;
}

// A press or double-click takes the one-shot refusal flag and carries it to the release. For
// example, a click whose focus change focusIn refused makes both the press and the following
// release return true.
bool Dispatch::mouseRefused(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        g_releaseSwallowed = g_pressRefused;
        g_pressRefused = false;
        return g_releaseSwallowed;
    case QEvent::MouseButtonRelease:
        if (!g_releaseSwallowed)
            return false;
        g_releaseSwallowed = false;
        return true;
    default:
        return false;
    }
}

// Returns true when the original event is consumed; a key that goes on reaches the widget as a
// copy. With no control behind the widget and no OnMessage handler, Qt handles the key untouched.
bool Dispatch::keyEvent(QObject *receiver, QKeyEvent *e)
{
    auto *w = static_cast<QWidget *>(receiver);
    TControl *ctl = TControl::FromWidget(w);
    TApplication *app = Application();
    if (!ctl && !app->OnMessage)
        return false;
    const bool press = e->type() == QEvent::KeyPress;
    int qtKey = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    QString text = e->text();
    word vk = keyToVK(qtKey, mods);
    const TShiftState shift = shiftState(mods);
    bool changed = false;

    // OnMessage sees only keys with a virtual-key code, as WM_SYSKEY* when Alt is held. If it sets
    // WParam to 0 the key is dropped; any other new value replaces the key and its text. For
    // example, VK_RETURN turned into VK_TAB gives Key_Tab with text "\t".
    if (app->OnMessage && vk) {
        TMsg msg;
        msg.Control = ctl;
        const bool alt = shift.testFlag(ssAlt);
        msg.Message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        msg.WParam = vk;
        bool handled = false;
        app->OnMessage(msg, handled);
        if (handled)
            return swallow(e);
        if (msg.WParam != vk) {
            vk = word(msg.WParam);
            if (!vk)
                return swallow(e);
            qtKey = vkToKey(vk);
            text = textForKey(vk, shift);
            changed = true;
        }
    }

    // A control without its own window hands keys to its parent. With neither, only a key that
    // OnMessage rewrote is re-sent.
    TWinControl *wc = qobject_cast<TWinControl *>(ctl);
    if (!wc && ctl)
        wc = ctl->Parent();
    if (!wc)
        return changed ? deliver(w, e, qtKey, mods, text) : false;
    // Every handler below may destroy the control or the form; the guards are checked after each
    // one.
    QPointer<TWinControl> guard(wc);
    TForm *form = wc->ParentForm();
    QPointer<TForm> formGuard(form);

    // On a release, key preview runs the form's KeyUp before the control's. Either one clearing
    // key, or the control being destroyed, ends the key here.
    if (!press) {
        word key = vk;
        if (key && form && form->m_keyPreview && form != wc) {
            form->KeyUp(key, shift);
            if (!key || !guard)
                return swallow(e);
        }
        if (key) {
            wc->KeyUp(key, shift);
            if (!key || !guard)
                return swallow(e);
        }
        return deliver(w, e, qtKey, mods, text);
    }

    // The dialog keys go to the form first: Tab and the arrows move the
    // focus, Enter and Esc press buttons. OnKeyDown sees them only when
    // the control wants them or nothing used them.
    word key = vk;
    if (form) {
        const bool plain = !(shift & (ssCtrl | ssAlt));
        // Tab with Ctrl or Alt goes on as an ordinary key; Shift reverses the direction. When the
        // form itself has the key, nullptr is passed instead of the form.
        if (key == VK_TAB && !(shift & (ssCtrl | ssAlt)) && !wc->WantsKey(key, shift)) {
            form->SelectNext(wc == form ? nullptr : wc, !shift.testFlag(ssShift), true);
            return swallow(e);
        }
        // Right and Down search forward among the siblings, Left and Up backward. The arrow is
        // swallowed even when no next control is found.
        if (isArrow(key) && plain && wc != form && !wc->WantsKey(key, shift)) {
            if (TWinControl *parent = wc->Parent())
                if (TWinControl *next = parent->FindNextControl(wc, key == VK_RIGHT || key == VK_DOWN, false, true))
                    next->SetFocus();
            return swallow(e);
        }
        // If DialogKey does not use the key but destroys the control or the form, the key stops
        // here.
        if ((key == VK_RETURN || key == VK_ESCAPE) && plain && !wc->WantsKey(key, shift)) {
            if (form->DialogKey(key, shift))
                return swallow(e);
            if (!guard || !formGuard)
                return swallow(e);
        }
    }

    // A key with no virtual-key code skips KeyDown and can still reach KeyPress through its text.
    if (key) {
        if (form && form->m_keyPreview && form != wc) {
            form->KeyDown(key, shift);
            if (!key || !guard)
                return swallow(e);
        }
        wc->KeyDown(key, shift);
        if (!key || !guard)
            return swallow(e);
    }

    // Alt+F4 is the window's close command.
    if (form && formGuard && key == VK_F4 && shift == TShiftState(ssAlt)) {
        form->Close();
        return swallow(e);
    }

    // Accelerators: one printable character without Ctrl goes to DialogChar in upper case, when
    // Alt is held or the control does not take characters. An unused Alt+character is still
    // swallowed.
    if (form && formGuard && text.size() == 1 && text[0].isPrint() && !shift.testFlag(ssCtrl)
        && (shift.testFlag(ssAlt) || !wc->WantsChars())) {
        if (form->DialogChar(text[0].toUpper()))
            return swallow(e);
        if (shift.testFlag(ssAlt))
            return swallow(e); // Alt+letter types nothing
    }

    // KeyPress may change the character or set it to null to stop it. A changed letter also
    // updates the key: 'b' becomes Key_B.
    if (text.size() == 1 && guard) {
        const QChar original = text[0];
        QChar ch = original;
        if (form && formGuard && form->m_keyPreview && form != wc) {
            form->KeyPress(ch);
            if (ch.isNull() || !guard)
                return swallow(e);
        }
        wc->KeyPress(ch);
        if (ch.isNull() || !guard)
            return swallow(e);
        if (ch != original) {
            text = QString(ch);
            const QChar up = ch.toUpper();
            if (up.unicode() >= 'A' && up.unicode() <= 'Z')
                qtKey = up.unicode();
            changed = true;
        }
    }
    if (!guard)
        return swallow(e);
    // Even an unchanged key is re-sent as a copy, because the original is always swallowed.
    return deliver(w, e, qtKey, mods, text);
}

} // namespace detail

// --- The application's filter -----------------------------------------------

bool TApplication::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Copies sent by deliver and events for non-widgets pass through. An exception from
        // dispatch is reported and the key is consumed.
        if (!watched->isWidgetType() || detail::passThrough().contains(event))
            return false;
        try {
            return detail::Dispatch::keyEvent(watched, static_cast<QKeyEvent *>(event));
        } catch (const std::exception &e) {
            detail::reportException(&e);
        } catch (...) {
            detail::reportException(nullptr);
        }
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (!watched->isWidgetType())
            return false;
        // Only spontaneous events, those from the window system, are checked for a refused press.
        if (event->spontaneous() && detail::Dispatch::mouseRefused(event)) {
            event->accept();
            return true;
        }
        if (!OnMessage)
            return false;
        // Mouse input travels up the parents; only its first target counts.
        static const QEvent *last = nullptr;
        static QPointer<QObject> lastTarget;
        if (event == last && lastTarget && static_cast<QWidget *>(watched)->isAncestorOf(static_cast<QWidget *>(lastTarget.data())))
            return false;
        last = event;
        lastTarget = watched;
        auto *me = static_cast<QMouseEvent *>(event);
        TMsg msg;
        msg.Control = TControl::FromWidget(static_cast<QWidget *>(watched));
        const bool right = me->button() == Qt::RightButton;
        const bool middle = me->button() == Qt::MiddleButton;
        switch (event->type()) {
        case QEvent::MouseButtonPress: msg.Message = right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN; break;
        case QEvent::MouseButtonRelease: msg.Message = right ? WM_RBUTTONUP : middle ? WM_MBUTTONUP : WM_LBUTTONUP; break;
        case QEvent::MouseButtonDblClick: msg.Message = right ? WM_RBUTTONDBLCLK : middle ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK; break;
        default: msg.Message = WM_MOUSEMOVE; break;
        }
        // WParam carries the shift-state bits. LParam packs x into the low 16 bits and y into the
        // high 16: x = 10, y = 20 gives 0x0014000A. Negative coordinates are cut to 16 bits.
        msg.WParam = quintptr(detail::shiftState(me->modifiers(), me->buttons()).toInt());
        const QPoint p = me->position().toPoint();
        msg.LParam = qintptr((p.x() & 0xFFFF) | ((p.y() & 0xFFFF) << 16));
        bool handled = false;
        try {
            // handled decides whether the event stops here or goes on to the widget.
            OnMessage(msg, handled);
        } catch (const std::exception &e) {
            detail::reportException(&e);
        }
        return handled;
    }
    default:
        return false;
    }
}

} // namespace vcl
