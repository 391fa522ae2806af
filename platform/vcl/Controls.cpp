#include "Controls.h"

#include "Controls_p.h"
#include "EventBinding_p.h"
#include "Exceptions.h"
#include "Forms.h"
#include "Graphics_p.h"
#include "Input_p.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <QCoreApplication>

namespace vcl {

namespace {

QHash<const QWidget *, TControl *> &registry()
{
    static QHash<const QWidget *, TControl *> map;
    return map;
}

TMouseButton mouseButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

Qt::CursorShape cursorShape(TCursor c)
{
    switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

bool effectiveShowHint(const TControl *c)
{
    for (; c; c = c->Parent())
        if (!c->ParentShowHint() || !c->Parent())
            return c->ShowHint();
    return false;
}

} // namespace

QString GetShortHint(const QString &hint)
{
    const int bar = int(hint.indexOf(QLatin1Char('|')));
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString &hint)
{
    const int bar = int(hint.indexOf(QLatin1Char('|')));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// --- TControl ----------------------------------------------------------------

TControl::TControl(classes::TComponent *owner, QWidget *widget)
    : TComponent(owner), m_widget(widget), m_font(new TFont(this))
{
    Application(); // input routing needs the application object
    registry().insert(widget, this);
    widget->setStyle(detail::classicStyle());
    widget->setPalette(detail::classicPalette());
    widget->installEventFilter(this);
    // Mouse input is the control's own: what it leaves unused does not
    // reach the control it is placed on.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    m_controlStyle = TControlStyle(csClickEvents | csDoubleClicks | csCaptureMouse);
    m_font->OnChange = [this] {
        if (!m_settingParentFont)
            m_parentFont = false;
        FontChanged();
    };
    widget->setFont(m_font->ToQFont());
}

TControl::~TControl()
{
    m_destroyingWidget = true;
    m_widget->removeEventFilter(this);
    registry().remove(m_widget);
    if (m_parent)
        m_parent->removeControl(this);
    delete m_widget;
    m_widget = nullptr;
}

TControl *TControl::FromWidget(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (TControl *c = registry().value(w))
            return c;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void TControl::SetParent(TWinControl *parent)
{
    if (parent == m_parent)
        return;
    for (TControl *p = parent; p; p = p->m_parent)
        if (p == this)
            throw EInvalidOperation(QStringLiteral("A control cannot have itself or a child as its parent"));
    if (m_parent)
        m_parent->removeControl(this);
    if (parent)
        parent->insertControl(this);
}

TForm *TControl::ParentForm() const
{
    const TControl *c = this;
    while (c->m_parent)
        c = c->m_parent;
    return qobject_cast<TForm *>(const_cast<TControl *>(c));
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    width = qMax(0, width);
    height = qMax(0, height);
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    const bool sized = width != m_width || height != m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    UpdateWidgetGeometry();
    BoundsChanged(sized);
}

void TControl::BoundsChanged(bool sized)
{
    if (m_parent && m_align != alNone && !m_parent->m_aligning)
        m_parent->Realign();
    if (sized)
        Resize();
}

void TControl::UpdateWidgetGeometry() { m_widget->setGeometry(m_left, m_top, m_width, m_height); }

int TControl::ClientWidth() const { return m_width; }

int TControl::ClientHeight() const { return m_height; }

void TControl::SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }

void TControl::SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }

void TControl::SetClientSize(int width, int height)
{
    SetBounds(m_left, m_top, m_width + (width - ClientWidth()), m_height + (height - ClientHeight()));
}

TPoint TControl::ClientToScreen(const TPoint &p) const
{
    const QPoint g = m_widget->mapToGlobal(QPoint(p.X, p.Y));
    return TPoint{g.x(), g.y()};
}

TPoint TControl::ScreenToClient(const TPoint &p) const
{
    const QPoint l = m_widget->mapFromGlobal(QPoint(p.X, p.Y));
    return TPoint{l.x(), l.y()};
}

void TControl::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    if (m_parent)
        m_parent->Realign();
}

void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_parent)
        m_widget->setVisible(visible);
    if (m_parent && m_align != alNone)
        m_parent->Realign();
}

bool TControl::Showing() const { return m_widget->isVisible(); }

void TControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_widget->setEnabled(enabled);
    EnabledChanged();
    Invalidate();
}

void TControl::SetText(const QString &text)
{
    if (text == GetText())
        return;
    SetTextValue(text);
    TextChanged();
}

void TControl::SetTextValue(const QString &text) { m_text = text; }

void TControl::SetHint(const QString &hint)
{
    m_hint = hint;
    m_widget->setToolTip(effectiveShowHint(this) ? GetShortHint(hint) : QString());
}

void TControl::SetShowHint(bool showHint)
{
    m_showHint = showHint;
    m_parentShowHint = false;
    ParentChanged();
}

void TControl::SetParentShowHint(bool parentShowHint)
{
    m_parentShowHint = parentShowHint;
    ParentChanged();
}

void TControl::SetColor(TColor color)
{
    m_parentColor = false;
    if (color == m_color)
        return;
    m_color = color;
    ColorChanged();
}

void TControl::setParentColorFrom(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    ColorChanged();
}

void TControl::SetParentColor(bool parentColor)
{
    m_parentColor = parentColor;
    if (parentColor && m_parent)
        setParentColorFrom(m_parent->Color());
}

void TControl::setParentFontFrom(const TFont *font)
{
    m_settingParentFont = true;
    m_font->Assign(font);
    m_settingParentFont = false;
}

void TControl::SetParentFont(bool parentFont)
{
    m_parentFont = parentFont;
    if (parentFont && m_parent)
        setParentFontFrom(m_parent->Font());
}

void TControl::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    if (cursor == crDefault)
        m_widget->unsetCursor();
    else
        m_widget->setCursor(cursorShape(cursor));
}

void TControl::SetPopupMenu(TPopupMenu *menu) { m_popupMenu = menu; }

void TControl::Invalidate() { m_widget->update(); }

void TControl::Repaint() { m_widget->repaint(); }

void TControl::Update() { m_widget->update(); }

void TControl::BringToFront()
{
    m_widget->raise();
    if (m_parent) {
        m_parent->m_controls.removeOne(this);
        m_parent->m_controls.append(this);
    }
}

void TControl::SendToBack()
{
    m_widget->lower();
    if (m_parent) {
        m_parent->m_controls.removeOne(this);
        m_parent->m_controls.prepend(this);
    }
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::ScaleBy(int m, int d)
{
    SetBounds(m_left, m_top, MulDiv(m_width, m, d), MulDiv(m_height, m, d));
    if (!m_parentFont)
        m_font->SetSize(MulDiv(m_font->Size(), m, d));
}

void TControl::ChangeScale(int m, int d)
{
    const int l = MulDiv(m_left, m, d);
    const int t = MulDiv(m_top, m, d);
    const int w = MulDiv(m_left + m_width, m, d) - l;
    const int h = MulDiv(m_top + m_height, m, d) - t;
    SetBounds(l, t, w, h);
    if (!m_parentFont)
        m_font->SetSize(MulDiv(m_font->Size(), m, d));
}

void TControl::FontChanged()
{
    ApplyAppearance();
    Invalidate();
}

void TControl::ColorChanged()
{
    ApplyAppearance();
    Invalidate();
}

void TControl::ParentChanged()
{
    if (!m_parent)
        return;
    if (m_parentFont)
        setParentFontFrom(m_parent->Font());
    if (m_parentColor)
        setParentColorFrom(m_parent->Color());
    m_widget->setToolTip(effectiveShowHint(this) ? GetShortHint(m_hint) : QString());
}

void TControl::ApplyAppearance()
{
    QPalette pal = detail::classicPalette();
    const QColor bg = ColorToQColor(m_color);
    const QColor fg = ColorToQColor(m_font->Color());
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Window, bg);
        pal.setColor(g, QPalette::WindowText, fg);
        pal.setColor(g, QPalette::Text, fg);
        pal.setColor(g, QPalette::ButtonText, fg);
    }
    pal.setColor(QPalette::Disabled, QPalette::Window, bg);
    m_widget->setPalette(pal);
    m_widget->setFont(m_font->ToQFont());
}

classes::TComponent *TControl::GetParentComponent() const { return m_parent; }

void TControl::SetParentComponent(classes::TComponent *parent)
{
    if (auto *wc = qobject_cast<TWinControl *>(parent))
        SetParent(wc);
}

bool TControl::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    using detail::bindIf;
    if (bindIf(event, "OnClick", OnClick, target, method) || bindIf(event, "OnDblClick", OnDblClick, target, method)
        || bindIf(event, "OnMouseDown", OnMouseDown, target, method)
        || bindIf(event, "OnMouseUp", OnMouseUp, target, method)
        || bindIf(event, "OnMouseMove", OnMouseMove, target, method)) {
        RememberEvent(event, method);
        syncMouseTracking();
        return true;
    }
    return TComponent::BindEvent(event, target, method);
}

void TControl::syncMouseTracking()
{
    // Qt reports a pointer moving without a button held only to widgets that
    // track the mouse; a bound OnMouseMove wants those moves.
    const bool on = bool(OnMouseMove);
    m_widget->setMouseTracking(on);
    if (auto *wc = qobject_cast<TWinControl *>(this); wc && wc->ClientWidget() != m_widget)
        wc->ClientWidget()->setMouseTracking(on);
}

void TControl::Loaded() { TComponent::Loaded(); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

bool TControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget || m_destroyingWidget)
        return false;
    try {
        return WidgetEvent(event);
    } catch (const std::exception &e) {
        detail::reportException(&e);
    } catch (...) {
        detail::reportException(nullptr);
    }
    return true;
}

bool TControl::WidgetEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint p = me->position().toPoint();
        if (me->button() == Qt::LeftButton)
            m_mousePressed = true;
        MouseDown(mouseButton(me->button()), detail::shiftState(me->modifiers(), me->buttons()), p.x(), p.y());
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint p = me->position().toPoint();
        m_mousePressed = false;
        MouseDown(mouseButton(me->button()), detail::shiftState(me->modifiers(), me->buttons()) | ssDouble, p.x(), p.y());
        if (me->button() == Qt::LeftButton && m_controlStyle.testFlag(csDoubleClicks))
            DblClick();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint p = me->position().toPoint();
        const bool wasPressed = m_mousePressed && me->button() == Qt::LeftButton;
        if (me->button() == Qt::LeftButton)
            m_mousePressed = false;
        MouseUp(mouseButton(me->button()), detail::shiftState(me->modifiers(), me->buttons()), p.x(), p.y());
        if (wasPressed && m_controlStyle.testFlag(csClickEvents) && m_widget->rect().contains(p))
            Click();
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint p = me->position().toPoint();
        MouseMove(detail::shiftState(me->modifiers(), me->buttons()), p.x(), p.y());
        break;
    }
    case QEvent::Show:
        syncMouseTracking();
        break;
    case QEvent::Enter:
        // A handler assigned in code after the widget was shown.
        if (bool(OnMouseMove) != m_widget->hasMouseTracking())
            syncMouseTracking();
        Application()->SetHint(GetLongHint(m_hint));
        MouseEnter();
        break;
    case QEvent::Leave:
        MouseLeave();
        break;
    case QEvent::ContextMenu:
        if (m_popupMenu && m_popupMenu->AutoPopup()) {
            auto *ce = static_cast<QContextMenuEvent *>(event);
            m_popupMenu->SetPopupComponent(this);
            m_popupMenu->Popup(ce->globalPos().x(), ce->globalPos().y());
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// --- TWinControl -------------------------------------------------------------

TWinControl::TWinControl(classes::TComponent *owner) : TWinControl(owner, new QWidget, false) {}

TWinControl::TWinControl(classes::TComponent *owner, QWidget *widget, bool focusable)
    : TControl(owner, widget), m_tabStop(focusable), m_focusable(focusable)
{
    widget->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
}

TWinControl::~TWinControl()
{
    // The form forgets this control while it is still one.
    if (TForm *form = ParentForm(); form && form != this) {
        if (form->m_focused == this)
            form->m_focused = nullptr;
        if (form->m_requestedActive == this)
            form->m_requestedActive = nullptr;
    }
    // The controls placed on this one go with it.
    while (!m_controls.isEmpty()) {
        TControl *c = m_controls.takeLast();
        m_tabList.removeIf([c](const TWinControl *w) { return static_cast<const TControl *>(w) == c; });
        c->m_parent = nullptr;
        delete c;
    }
}

void TWinControl::SetFocusable(bool focusable)
{
    m_focusable = focusable;
    m_widget->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
}

TControl *TWinControl::Controls(int index) const
{
    if (index < 0 || index >= m_controls.size())
        throw rtl::EListError(QStringLiteral("Control index out of bounds (%1)").arg(index));
    return m_controls[index];
}

void TWinControl::insertControl(TControl *c)
{
    m_controls.append(c);
    c->m_parent = this;
    c->m_widget->setParent(ClientWidget());
    c->UpdateWidgetGeometry();
    c->m_widget->setVisible(c->m_visible);
    if (auto *wc = qobject_cast<TWinControl *>(c)) {
        m_tabList.append(wc);
        if (wc->m_pendingTabOrder >= 0 && !wc->Loading()) {
            const int order = wc->m_pendingTabOrder;
            wc->m_pendingTabOrder = -1;
            wc->SetTabOrder(order);
        }
    }
    c->ParentChanged();
    if (c->m_align != alNone)
        Realign();
}

void TWinControl::removeControl(TControl *c)
{
    if (!m_controls.removeOne(c))
        return;
    // By address: a control being freed is no TWinControl any more by its class.
    m_tabList.removeIf([c](const TWinControl *w) { return static_cast<const TControl *>(w) == c; });
    c->m_parent = nullptr;
    if (!c->m_destroyingWidget) {
        c->m_widget->hide();
        c->m_widget->setParent(nullptr);
    }
    if (TForm *form = ParentForm())
        form->controlRemoved(c);
    if (c->m_align != alNone)
        Realign();
}

void TWinControl::Realign()
{
    // While a description is read the children keep their stored bounds;
    // Loaded aligns them once.
    if (m_aligning || Loading())
        return;
    m_aligning = true;
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(r);
    m_aligning = false;
}

void TWinControl::AdjustClientRect(TRect &) const {}

void TWinControl::AlignControls(TRect &r)
{
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        QList<TControl *> list;
        for (TControl *c : m_controls)
            if (c->m_align == kind && c->m_visible)
                list << c;
        std::stable_sort(list.begin(), list.end(), [kind](const TControl *a, const TControl *b) {
            switch (kind) {
            case alTop: return a->m_top < b->m_top;
            case alBottom: return a->m_top + a->m_height > b->m_top + b->m_height;
            case alLeft: return a->m_left < b->m_left;
            case alRight: return a->m_left + a->m_width > b->m_left + b->m_width;
            default: return false;
            }
        });
        for (TControl *c : list) {
            switch (kind) {
            case alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), c->m_height);
                r.Top += c->m_height;
                break;
            case alBottom:
                c->SetBounds(r.Left, r.Bottom - c->m_height, r.Width(), c->m_height);
                r.Bottom -= c->m_height;
                break;
            case alLeft:
                c->SetBounds(r.Left, r.Top, c->m_width, r.Height());
                r.Left += c->m_width;
                break;
            case alRight:
                c->SetBounds(r.Right - c->m_width, r.Top, c->m_width, r.Height());
                r.Right -= c->m_width;
                break;
            default:
                c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                break;
            }
        }
    }
}

void TWinControl::BoundsChanged(bool sized)
{
    if (sized)
        Realign();
    TControl::BoundsChanged(sized);
}

int TWinControl::TabOrder() const
{
    if (!m_parent)
        return m_pendingTabOrder;
    return int(m_parent->m_tabList.indexOf(const_cast<TWinControl *>(this)));
}

void TWinControl::SetTabOrder(int order)
{
    if (!m_parent || Loading()) {
        m_pendingTabOrder = order;
        return;
    }
    QList<TWinControl *> &list = m_parent->m_tabList;
    list.removeOne(this);
    order = qBound(0, order, int(list.size()));
    list.insert(order, this);
}

void TWinControl::SetTabStop(bool tabStop) { m_tabStop = tabStop; }

void TWinControl::collectTabOrder(QList<TWinControl *> &list) const
{
    for (TWinControl *c : m_tabList) {
        list << c;
        c->collectTabOrder(list);
    }
}

QList<TWinControl *> TWinControl::TabOrderList() const
{
    QList<TWinControl *> list;
    collectTabOrder(list);
    return list;
}

TWinControl *TWinControl::FindNextControl(TWinControl *current, bool goForward, bool checkTabStop, bool checkParent) const
{
    const QList<TWinControl *> list = TabOrderList();
    const int n = int(list.size());
    if (n == 0)
        return nullptr;
    int start = current ? int(list.indexOf(current)) : -1;
    if (start < 0)
        start = goForward ? n - 1 : 0;
    int i = start;
    for (int step = 0; step < n; ++step) {
        i = goForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl *c = list[i];
        if (c == current)
            break;
        if ((!checkTabStop || c->m_tabStop) && (!checkParent || c->m_parent == this) && c->m_focusable
            && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl *current, bool goForward, bool checkTabStop)
{
    if (TWinControl *next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

bool TWinControl::CanFocus() const
{
    const TControl *c = this;
    for (; c; c = c->m_parent) {
        if (!c->m_visible || !c->m_enabled)
            return false;
        if (!c->m_parent)
            break;
    }
    return qobject_cast<const TForm *>(c) != nullptr;
}

bool TWinControl::Focused() const { return m_widget->hasFocus(); }

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(QCoreApplication::translate("vcl", "Cannot focus a disabled or invisible window"));
    TForm *form = ParentForm();
    if (form && form != this)
        form->m_requestedActive = this;
    if (detail::Dispatch::inFocusChange()) {
        // Moving the focus from inside OnExit / OnEnter: once they are done.
        QPointer<TWinControl> self(this);
        QTimer::singleShot(0, m_widget, [self] {
            if (self && self->CanFocus())
                self->m_widget->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    m_widget->setFocus(Qt::OtherFocusReason);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::KeyDown(word &key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(word &key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

bool TWinControl::WantsKey(word, TShiftState) const { return false; }

bool TWinControl::DialogKey(word key, TShiftState shift)
{
    for (TWinControl *c : QList<TWinControl *>(m_tabList))
        if (c->m_visible && c->m_enabled && c->DialogKey(key, shift))
            return true;
    return false;
}

bool TWinControl::DialogChar(QChar ch)
{
    for (TControl *c : QList<TControl *>(m_controls))
        if (c->m_visible && c->m_enabled && c->DialogChar(ch))
            return true;
    return false;
}

void TWinControl::ScaleBy(int m, int d)
{
    for (TControl *c : QList<TControl *>(m_controls))
        c->ChangeScale(m, d);
    TControl::ScaleBy(m, d);
}

void TWinControl::ChangeScale(int m, int d)
{
    for (TControl *c : QList<TControl *>(m_controls))
        c->ChangeScale(m, d);
    TControl::ChangeScale(m, d);
}

void TWinControl::ParentChanged()
{
    TControl::ParentChanged();
    for (TControl *c : QList<TControl *>(m_controls))
        c->ParentChanged();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    for (TControl *c : QList<TControl *>(m_controls))
        if (c->m_parentFont)
            c->setParentFontFrom(Font());
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    for (TControl *c : QList<TControl *>(m_controls))
        if (c->m_parentColor)
            c->setParentColorFrom(Color());
}

QList<classes::TComponent *> TWinControl::GetChildren() const
{
    // Controls placed here that belong to the same owner; a control's own
    // inner parts belong to the control and are not written.
    QList<classes::TComponent *> r;
    for (TControl *c : m_controls)
        if (c->Owner() == Owner())
            r << c;
    return r;
}

bool TWinControl::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    using detail::bindIf;
    if (bindIf(event, "OnEnter", OnEnter, target, method) || bindIf(event, "OnExit", OnExit, target, method)
        || bindIf(event, "OnKeyDown", OnKeyDown, target, method)
        || bindIf(event, "OnKeyUp", OnKeyUp, target, method)
        || bindIf(event, "OnKeyPress", OnKeyPress, target, method)) {
        RememberEvent(event, method);
        return true;
    }
    return TControl::BindEvent(event, target, method);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // Tab orders read with the children, in order of their values.
    QList<TWinControl *> pending;
    for (TWinControl *c : m_tabList)
        if (c->m_pendingTabOrder >= 0)
            pending << c;
    std::stable_sort(pending.begin(), pending.end(),
                     [](const TWinControl *a, const TWinControl *b) { return a->m_pendingTabOrder < b->m_pendingTabOrder; });
    for (TWinControl *c : pending) {
        const int order = c->m_pendingTabOrder;
        c->m_pendingTabOrder = -1;
        m_tabList.removeOne(c);
        m_tabList.insert(qBound(0, order, int(m_tabList.size())), c);
    }
    Realign();
}

bool TWinControl::WidgetEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && ControlStyle().testFlag(csPaintWindow)) {
        if (!m_windowCanvas)
            m_windowCanvas = std::make_unique<TCanvas>();
        bool painted = false;
        {
            QPainter painter(m_widget);
            const QRect clip = static_cast<QPaintEvent *>(event)->rect();
            painter.setClipRect(clip);
            m_windowCanvas->Font()->Assign(Font());
            m_windowCanvas->Brush()->SetColor(Color());
            m_windowCanvas->BeginPaint(&painter, detail::fromQRect(clip));
            try {
                painted = PaintWindow(m_windowCanvas.get());
            } catch (...) {
                m_windowCanvas->EndPaint();
                throw;
            }
            m_windowCanvas->EndPaint();
        }
        if (painted)
            return true;
    }
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) {
            QPointer<QWidget> widget(m_widget);
            if (!detail::Dispatch::focusIn(this, reason) && widget && !widget->hasFocus())
                return true; // the focus went back to the control before
        }
    }
    return TControl::WidgetEvent(event);
}

namespace {

// One paint of a control through its canvas: the background of an opaque
// control, the control's font and colour on the canvas, then `paint`.
void paintThroughCanvas(QWidget *widget, QEvent *event, TCanvas *canvas, bool opaque, TColor color, TFont *font,
                        bool blackPen, const std::function<void()> &paint)
{
    QPainter painter(widget);
    const QRect clip = static_cast<QPaintEvent *>(event)->rect();
    painter.setClipRect(clip);
    if (opaque)
        painter.fillRect(widget->rect(), ColorToQColor(color));
    canvas->Font()->Assign(font);
    canvas->Brush()->SetColor(color);
    if (blackPen)
        canvas->Pen()->SetColor(clBlack);
    canvas->BeginPaint(&painter, detail::fromQRect(clip));
    try {
        paint();
    } catch (...) {
        canvas->EndPaint();
        throw;
    }
    canvas->EndPaint();
}

} // namespace

// --- TGraphicControl ---------------------------------------------------------

TGraphicControl::TGraphicControl(classes::TComponent *owner)
    : TControl(owner, new QWidget), m_canvas(std::make_unique<TCanvas>())
{
    m_widget->setFocusPolicy(Qt::NoFocus);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

bool TGraphicControl::WidgetEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        paintThroughCanvas(m_widget, event, m_canvas.get(), Opaque(), Color(), Font(), false, [this] { Paint(); });
        return true;
    }
    return TControl::WidgetEvent(event);
}

bool TGraphicControl::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    if (detail::bindIf(event, "OnPaint", OnPaint, target, method)) {
        RememberEvent(event, method);
        return true;
    }
    return TControl::BindEvent(event, target, method);
}

// --- TCustomControl ----------------------------------------------------------

TCustomControl::TCustomControl(classes::TComponent *owner) : TCustomControl(owner, true) {}

TCustomControl::TCustomControl(classes::TComponent *owner, bool focusable)
    : TWinControl(owner, new QWidget, focusable), m_canvas(std::make_unique<TCanvas>())
{
    SetControlStyle(ControlStyle() | csOpaque);
    m_widget->setAutoFillBackground(false);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

bool TCustomControl::WidgetEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        paintThroughCanvas(m_widget, event, m_canvas.get(), Opaque(), Color(), Font(), true, [this] { Paint(); });
        return true;
    }
    return TWinControl::WidgetEvent(event);
}

bool TCustomControl::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    if (detail::bindIf(event, "OnPaint", OnPaint, target, method)) {
        RememberEvent(event, method);
        return true;
    }
    return TWinControl::BindEvent(event, target, method);
}

} // namespace vcl
