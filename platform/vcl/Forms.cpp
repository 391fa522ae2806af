#include "Forms.h"

#include "Controls_p.h"
#include "EventBinding_p.h"
#include "Exceptions.h"
#include "Graphics_p.h"
#include "MessageBox.h"
#include "Menus.h"
#include "NoApplication.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace vcl {

namespace {

TApplication *g_application = nullptr;

void raiseWindow(QWidget *w)
{
    // The offscreen platform has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
}
TScreen *g_screen = nullptr;

void tearDown()
{
    // Forms go while the QApplication still exists.
    delete g_application;
    g_application = nullptr;
    delete g_screen;
    g_screen = nullptr;
}

void ensurePostRoutine()
{
    static bool added = false;
    if (!added) {
        qAddPostRoutine(tearDown);
        added = true;
    }
}

} // namespace

ENoApplication::ENoApplication()
    : rtl::Exception(QStringLiteral("Não há objeto de aplicação (QApplication): nenhuma janela pode ser mostrada"))
{
}

ENoApplication::~ENoApplication() = default;

void RequireApplication()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw ENoApplication();
}

TApplication *Application()
{
    if (!g_application) {
        RequireApplication();
        ensurePostRoutine();
        g_application = new TApplication;
    }
    return g_application;
}

TScreen *Screen()
{
    if (!g_screen) {
        ensurePostRoutine();
        g_screen = new TScreen;
    }
    return g_screen;
}

namespace detail {

void reportException(const std::exception *e)
{
    if (g_application)
        g_application->HandleException(e);
}

} // namespace detail

// --- TForm -------------------------------------------------------------------

namespace {
// The form's window; checked first, since a widget without a QApplication aborts the process.
QWidget *newFormWindow()
{
    RequireApplication();
    return new QWidget(nullptr, Qt::Window);
}
} // namespace

TForm::TForm(classes::TComponent *owner)
    : TWinControl(owner, newFormWindow(), false), m_client(new QWidget(m_widget)),
      m_canvas(std::make_unique<TCanvas>())
{
    m_widget->setAttribute(Qt::WA_QuitOnClose, false);
    m_widget->setAutoFillBackground(true);
    m_client->installEventFilter(this);
    // The form takes its client area's mouse input once, not again from the window.
    m_client->setAttribute(Qt::WA_NoMousePropagation);
    TControl::m_visible = false;
    SetParentFont(false);
    SetParentColor(false);
    SetTabStop(false);
    Screen()->m_forms.append(this);
    applyWindowFlags();
    ApplyAppearance();
    layoutFrame();
}

TForm::~TForm()
{
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    if (m_modalLoop)
        m_modalLoop->exit();
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (const std::exception &e) {
            detail::reportException(&e);
        } catch (...) {
            detail::reportException(nullptr);
        }
    }
    if (g_screen)
        g_screen->m_forms.removeOne(this);
}

void TForm::AfterConstruction()
{
    if (m_created)
        return;
    m_created = true;
    if (OnCreate)
        OnCreate(this);
}

int TForm::FrameWidth() const
{
    switch (m_borderStyle) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 2 * SizingBorder;
    default: return 2 * FixedBorder;
    }
}

int TForm::FrameHeight() const
{
    int h = 0;
    switch (m_borderStyle) {
    case bsNone: h = 0; break;
    case bsSizeable: h = CaptionHeight + 2 * SizingBorder; break;
    case bsToolWindow: h = ToolCaptionHeight + 2 * FixedBorder; break;
    case bsSizeToolWin: h = ToolCaptionHeight + 2 * SizingBorder; break;
    default: h = CaptionHeight + 2 * FixedBorder; break;
    }
    return h + MenuHeight();
}

int TForm::MenuHeight() const { return m_menuBar ? MenuBarHeight : 0; }

void TForm::layoutFrame()
{
    const int menu = MenuHeight();
    m_width = m_clientWidth + FrameWidth();
    m_height = m_clientHeight + FrameHeight();
    const QSize size(m_clientWidth, m_clientHeight + menu);
    const bool sizeable = m_borderStyle == bsSizeable || m_borderStyle == bsSizeToolWin;
    if (sizeable) {
        m_widget->setMinimumSize(0, 0);
        m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_widget->resize(size);
    } else {
        m_widget->setFixedSize(size);
    }
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, m_clientWidth, menu);
    m_client->setGeometry(0, menu, m_clientWidth, m_clientHeight);
}

void TForm::UpdateWidgetGeometry()
{
    m_widget->move(m_left, m_top);
    layoutFrame();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    const int cw = qMax(0, width - FrameWidth());
    const int ch = qMax(0, height - FrameHeight());
    const bool sized = cw != m_clientWidth || ch != m_clientHeight;
    if (!sized && left == m_left && top == m_top)
        return;
    m_left = left;
    m_top = top;
    m_clientWidth = cw;
    m_clientHeight = ch;
    UpdateWidgetGeometry();
    BoundsChanged(sized);
}

void TForm::SetClientSize(int width, int height)
{
    SetBounds(m_left, m_top, qMax(0, width) + FrameWidth(), qMax(0, height) + FrameHeight());
}

void TForm::ScaleBy(int m, int d)
{
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->ChangeScale(m, d);
    SetClientSize(MulDiv(m_clientWidth, m, d), MulDiv(m_clientHeight, m, d));
    Font()->SetSize(MulDiv(Font()->Size(), m, d));
}

void TForm::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    m_borderIcons = icons;
    applyWindowFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    // The outer size stays; the client area takes what the frame leaves.
    const int outerW = m_width;
    const int outerH = m_height;
    m_borderStyle = style;
    applyWindowFlags();
    m_clientWidth = qMax(0, outerW - FrameWidth());
    m_clientHeight = qMax(0, outerH - FrameHeight());
    layoutFrame();
    Realign();
}

void TForm::SetFormStyle(TFormStyle style)
{
    m_formStyle = style;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags f;
    switch (m_borderStyle) {
    case bsNone: f = Qt::Window | Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    default: f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint; break;
    }
    if (m_borderStyle != bsNone && m_borderIcons.testFlag(biSystemMenu)) {
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        const bool minMax = m_borderStyle == bsSingle || m_borderStyle == bsSizeable;
        if (minMax && m_borderIcons.testFlag(biMinimize))
            f |= Qt::WindowMinimizeButtonHint;
        if (minMax && m_borderIcons.testFlag(biMaximize))
            f |= Qt::WindowMaximizeButtonHint;
        if (m_borderIcons.testFlag(biHelp))
            f |= Qt::WindowContextHelpButtonHint;
    }
    if (m_formStyle == fsStayOnTop)
        f |= Qt::WindowStaysOnTopHint;
    if (m_widget->windowFlags() == f)
        return;
    const bool wasVisible = m_widget->isVisible();
    m_widget->setWindowFlags(f);
    if (wasVisible)
        m_widget->show();
}

void TForm::SetPosition(TPosition position)
{
    m_position = position;
    if (m_widget->isVisible())
        applyPosition();
}

void TForm::applyPosition()
{
    int left = m_left;
    int top = m_top;
    auto centerOn = [&](int x, int y, int w, int h) {
        left = x + (w - m_width) / 2;
        top = y + (h - m_height) / 2;
    };
    TForm *reference = nullptr;
    switch (m_position) {
    case poScreenCenter:
    case poDesktopCenter:
        centerOn(0, 0, Screen()->Width(), Screen()->Height());
        break;
    case poOwnerFormCenter:
        reference = qobject_cast<TForm *>(Owner());
        [[fallthrough]];
    case poMainFormCenter:
        if (!reference)
            reference = Application()->MainForm();
        if (reference && reference != this && reference->m_widget->isVisible())
            centerOn(reference->m_left, reference->m_top, reference->m_width, reference->m_height);
        else
            centerOn(0, 0, Screen()->Width(), Screen()->Height());
        break;
    default:
        return;
    }
    m_left = left;
    m_top = top;
    m_widget->move(left, top);
}

TWindowState TForm::WindowState() const
{
    if (!m_widget->isVisible())
        return m_windowState;
    const Qt::WindowStates s = m_widget->windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    m_windowState = state;
    if (!m_widget->isVisible())
        return;
    switch (state) {
    case wsMinimized: m_widget->showMinimized(); break;
    case wsMaximized: m_widget->showMaximized(); break;
    default: m_widget->showNormal(); break;
    }
}

void TForm::SetMenu(TMainMenu *menu)
{
    if (menu == m_menu)
        return;
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    if (menu)
        connect(menu, &TMenu::MenuChanged, this, [this](bool structure) {
            if (structure)
                rebuildMenuBar();
        });
    rebuildMenuBar();
}

void TForm::rebuildMenuBar()
{
    const bool show = m_menu && m_menu->Items()->Count() > 0;
    if (!show) {
        delete m_menuBar;
        m_menuBar = nullptr;
    } else {
        if (!m_menuBar) {
            m_menuBar = new QMenuBar(m_widget);
            m_menuBar->setNativeMenuBar(false);
            m_menuBar->setStyle(detail::classicStyle());
            m_menuBar->setPalette(detail::classicPalette());
            TFont menuFont;
            m_menuBar->setFont(menuFont.ToQFont());
            m_menuBar->show();
        }
        m_menuBar->clear();
        TMenuItem *items = m_menu->Items();
        for (int i = 0; i < items->Count(); ++i)
            m_menuBar->addAction(items->Items(i)->Action());
    }
    layoutFrame();
}

void TForm::SetTextValue(const QString &text)
{
    TWinControl::SetTextValue(text);
    m_widget->setWindowTitle(text);
}

void TForm::ApplyAppearance()
{
    TWinControl::ApplyAppearance();
    m_widget->setAutoFillBackground(true);
}

void TForm::SetParent(TWinControl *parent)
{
    if (parent)
        throw EInvalidOperation(QStringLiteral("A form cannot be placed on another control"));
}

QList<classes::TComponent *> TForm::GetChildren() const { return classes::TComponent::GetChildren(); }

bool TForm::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    using detail::bindIf;
    if (bindIf(event, "OnCreate", OnCreate, target, method) || bindIf(event, "OnDestroy", OnDestroy, target, method)
        || bindIf(event, "OnShow", OnShow, target, method) || bindIf(event, "OnHide", OnHide, target, method)
        || bindIf(event, "OnActivate", OnActivate, target, method)
        || bindIf(event, "OnDeactivate", OnDeactivate, target, method)
        || bindIf(event, "OnResize", OnResize, target, method) || bindIf(event, "OnPaint", OnPaint, target, method)
        || bindIf(event, "OnClose", OnClose, target, method)
        || bindIf(event, "OnCloseQuery", OnCloseQuery, target, method)) {
        RememberEvent(event, method);
        return true;
    }
    return TWinControl::BindEvent(event, target, method);
}

void TForm::SetVisible(bool visible)
{
    if (visible) {
        if (m_visible && m_widget->isVisible())
            return;
        AfterConstruction();
        TControl::m_visible = true;
        DoShow();
        if (!m_visible)
            return;
        applyWindowFlags();
        layoutFrame();
        Realign();
        applyPosition();
        TWinControl *first = m_requestedActive;
        if (!first || first->ParentForm() != this || !first->CanFocus())
            first = FindNextControl(nullptr, true, true, false);
        if (first) {
            m_requestedActive = first;
            first->Handle()->setFocus(Qt::OtherFocusReason);
        }
        switch (m_windowState) {
        case wsMinimized: m_widget->showMinimized(); break;
        case wsMaximized: m_widget->showMaximized(); break;
        default: m_widget->show(); break;
        }
        raiseWindow(m_widget);
        m_widget->activateWindow();
    } else {
        if (!m_visible && !m_widget->isVisible())
            return;
        TControl::m_visible = false;
        m_widget->hide();
        DoHide();
    }
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TForm::DoClose(TCloseAction &action)
{
    if (OnClose)
        OnClose(this, action);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (Modal()) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application()->MainForm() == this) {
        SetVisible(false);
        Application()->Terminate();
        return;
    }
    switch (action) {
    case caHide: SetVisible(false); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: Release(); break;
    }
}

void TForm::Release()
{
    QPointer<TForm> self(this);
    QMetaObject::invokeMethod(
        Application(),
        [self] {
            if (!self)
                return;
            if (self->m_modalLoop) {
                self->m_releaseAfterModal = true;
                return;
            }
            delete self.data();
        },
        Qt::QueuedConnection);
}

void TForm::SetModalResult(TModalResult result)
{
    m_modalResult = result;
    if (m_modalLoop && result != mrNone)
        m_modalLoop->exit();
}

void TForm::closeModal()
{
    try {
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        if (action == caNone)
            m_modalResult = mrNone;
        else if (action == caFree)
            m_releaseAfterModal = true;
    } catch (const std::exception &e) {
        m_modalResult = mrNone;
        detail::reportException(&e);
    }
}

int TForm::ShowModal()
{
    if (m_modalLoop || (m_visible && m_widget->isVisible()))
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    AfterConstruction();
    m_modalResult = mrNone;
    QEventLoop loop;
    m_modalLoop = &loop;
    TApplication *app = Application();
    app->m_modalForms.append(this);
    m_widget->setWindowModality(Qt::ApplicationModal);
    // The window active before gets the activation back (a display without
    // a window manager gives it to nobody).
    QPointer<QWidget> before = QApplication::activeWindow();
    auto finish = [this, app, before] {
        m_modalLoop = nullptr;
        app->m_modalForms.removeAll(QPointer<TForm>(this));
        SetVisible(false);
        m_widget->setWindowModality(Qt::NonModal);
        if (before && before != m_widget && before->isVisible() && !QApplication::activeWindow())
            before->activateWindow();
    };
    try {
        SetVisible(true);
        for (;;) {
            if (app->Terminated())
                m_modalResult = mrCancel;
            if (m_modalResult == mrNone)
                loop.exec(QEventLoop::DialogExec);
            if (app->Terminated())
                m_modalResult = mrCancel;
            if (m_modalResult != mrNone) {
                closeModal();
                if (m_modalResult != mrNone)
                    break;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    const int result = m_modalResult;
    if (m_releaseAfterModal) {
        m_releaseAfterModal = false;
        Release();
    }
    return result;
}

bool TForm::Active() const { return m_widget->isActiveWindow(); }

TWinControl *TForm::ActiveControl() const
{
    if (m_focused)
        return m_focused;
    return m_requestedActive;
}

void TForm::SetActiveControl(TWinControl *control)
{
    if (!control) {
        m_requestedActive = nullptr;
        return;
    }
    if (!Loading() && control->ParentForm() != this)
        throw EInvalidOperation(QStringLiteral("Invalid ActiveControl value"));
    m_requestedActive = control;
    if (m_widget->isVisible() && control->CanFocus())
        control->SetFocus();
}

void TForm::SelectFirst()
{
    if (TWinControl *first = FindNextControl(nullptr, true, true, false))
        first->SetFocus();
}

void TForm::controlRemoved(TControl *)
{
    if (m_focused && m_focused->ParentForm() != this)
        m_focused = nullptr;
    if (m_requestedActive && m_requestedActive->ParentForm() != this)
        m_requestedActive = nullptr;
}

void TForm::BringToFront()
{
    raiseWindow(m_widget);
    m_widget->activateWindow();
}

bool TForm::WidgetEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        event->ignore();
        Close();
        return true;
    case QEvent::WindowActivate:
        m_active = true;
        Screen()->m_lastActive = this;
        Activate();
        break;
    case QEvent::WindowDeactivate:
        m_active = false;
        Deactivate();
        break;
    case QEvent::Move:
        if (m_widget->isVisible()) {
            m_left = m_widget->x();
            m_top = m_widget->y();
        }
        break;
    case QEvent::Resize: {
        const QSize s = m_widget->size();
        const int cw = s.width();
        const int ch = qMax(0, s.height() - MenuHeight());
        if (cw != m_clientWidth || ch != m_clientHeight) {
            m_clientWidth = cw;
            m_clientHeight = ch;
            m_width = cw + FrameWidth();
            m_height = ch + FrameHeight();
            if (m_menuBar)
                m_menuBar->setGeometry(0, 0, cw, MenuHeight());
            m_client->setGeometry(0, MenuHeight(), cw, ch);
            Realign();
            Resize();
        }
        break;
    }
    default:
        break;
    }
    return TWinControl::WidgetEvent(event);
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_client)
        return TWinControl::eventFilter(watched, event);
    try {
        switch (event->type()) {
        case QEvent::Paint:
            if (OnPaint) {
                QPainter painter(m_client);
                const QRect clip = static_cast<QPaintEvent *>(event)->rect();
                painter.setClipRect(clip);
                painter.fillRect(m_client->rect(), ColorToQColor(Color()));
                m_canvas->Font()->Assign(Font());
                m_canvas->Brush()->SetColor(Color());
                m_canvas->BeginPaint(&painter, detail::fromQRect(clip));
                OnPaint(this);
                m_canvas->EndPaint();
                return true;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return TControl::WidgetEvent(event);
        default:
            return false;
        }
    } catch (const std::exception &e) {
        m_canvas->EndPaint();
        detail::reportException(&e);
    } catch (...) {
        m_canvas->EndPaint();
        detail::reportException(nullptr);
    }
    return true;
}

namespace {

void drawRaisedEdge(QPainter &p, QRect r, const QColor &outerTL, const QColor &outerBR, const QColor &innerTL,
                    const QColor &innerBR)
{
    auto edge = [&p](const QRect &q, const QColor &tl, const QColor &br) {
        p.fillRect(QRect(q.left(), q.top(), q.width() - 1, 1), tl);
        p.fillRect(QRect(q.left(), q.top(), 1, q.height() - 1), tl);
        p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), br);
        p.fillRect(QRect(q.right(), q.top(), 1, q.height()), br);
    };
    edge(r, outerTL, outerBR);
    edge(r.adjusted(1, 1, -1, -1), innerTL, innerBR);
}

void drawCaptionButton(QPainter &p, const QRect &r, int kind, bool enabled)
{
    const QColor face = ColorToQColor(clBtnFace);
    p.fillRect(r, face);
    drawRaisedEdge(p, r, ColorToQColor(clBtnHighlight), ColorToQColor(cl3DDkShadow), ColorToQColor(cl3DLight),
                   ColorToQColor(clBtnShadow));
    const QColor ink = enabled ? QColor(0, 0, 0) : ColorToQColor(clGrayText);
    const int cx = r.left() + r.width() / 2;
    const int cy = r.top() + r.height() / 2;
    switch (kind) {
    case 0: // close: an X of two-pixel strokes
        for (int i = 0; i < 6; ++i) {
            p.fillRect(QRect(cx - 4 + i, cy - 3 + i, 2, 1), ink);
            p.fillRect(QRect(cx + 2 - i, cy - 3 + i, 2, 1), ink);
        }
        break;
    case 1: // maximise: a box with a thick top
        p.fillRect(QRect(cx - 4, cy - 4, 9, 2), ink);
        p.fillRect(QRect(cx - 4, cy - 4, 1, 8), ink);
        p.fillRect(QRect(cx + 4, cy - 4, 1, 8), ink);
        p.fillRect(QRect(cx - 4, cy + 3, 9, 1), ink);
        break;
    default: // minimise: a bar at the bottom
        p.fillRect(QRect(cx - 4, cy + 2, 6, 2), ink);
        break;
    }
}

} // namespace

QImage TForm::GrabWindow()
{
    layoutFrame();
    const QPixmap client = m_widget->grab();
    if (m_borderStyle == bsNone)
        return client.toImage();
    const int border = (m_borderStyle == bsSizeable || m_borderStyle == bsSizeToolWin) ? SizingBorder : FixedBorder;
    const int caption = (m_borderStyle == bsToolWindow || m_borderStyle == bsSizeToolWin) ? ToolCaptionHeight
                                                                                             : CaptionHeight;
    QImage image(m_width, m_height, QImage::Format_RGB32);
    image.fill(ColorToQColor(clBtnFace));
    QPainter p(&image);
    drawRaisedEdge(p, QRect(0, 0, m_width, m_height), ColorToQColor(cl3DLight), ColorToQColor(cl3DDkShadow),
                   ColorToQColor(clBtnHighlight), ColorToQColor(clBtnShadow));
    // Caption bar.
    const QRect bar(border, border, m_width - 2 * border, caption - 1);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, ColorToQColor(clActiveCaption));
    gradient.setColorAt(1, ColorToQColor(clGradientActiveCaption));
    p.fillRect(bar, gradient);
    int buttonsLeft = bar.right();
    if (m_borderIcons.testFlag(biSystemMenu)) {
        const int bh = bar.height() - 4;
        const int bw = bh + 2;
        QRect close(bar.right() - 1 - bw, bar.top() + 2, bw, bh);
        drawCaptionButton(p, close, 0, true);
        buttonsLeft = close.left() - 2;
        const bool minMax = m_borderStyle == bsSingle || m_borderStyle == bsSizeable;
        if (minMax && (m_borderIcons & (biMinimize | biMaximize))) {
            QRect max(close.left() - 2 - bw, close.top(), bw, bh);
            QRect min(max.left() - bw, close.top(), bw, bh);
            drawCaptionButton(p, max, 1, m_borderIcons.testFlag(biMaximize));
            drawCaptionButton(p, min, 2, m_borderIcons.testFlag(biMinimize));
            buttonsLeft = min.left() - 2;
        }
    }
    TFont captionFont;
    captionFont.SetStyle(fsBold);
    QFont f = captionFont.ToQFont();
    p.setFont(f);
    p.setPen(ColorToQColor(clCaptionText));
    const QRect textRect(bar.left() + 3, bar.top(), buttonsLeft - bar.left() - 5, bar.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(Caption(), Qt::ElideRight, textRect.width()));
    p.drawPixmap(border, border + caption, client);
    return image;
}

// --- TApplication ------------------------------------------------------------

TApplication::TApplication(classes::TComponent *owner) : TComponent(owner)
{
    qApp->installEventFilter(this);
    if (auto *dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { idle(); });
}

TApplication::~TApplication()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QString TApplication::Title() const
{
    if (!m_title.isEmpty())
        return m_title;
    return QGuiApplication::applicationDisplayName();
}

void TApplication::SetTitle(const QString &title)
{
    // Kept here, not as Qt's display name: on X11 Qt adds that to every
    // window title, and the forms' titles must read as given.
    m_title = title;
}

QString TApplication::ExeName() const { return QCoreApplication::applicationFilePath(); }

QWidget *TApplication::Handle() const { return m_mainForm ? m_mainForm->Handle() : nullptr; }

void TApplication::formCreated(TForm *form)
{
    if (!m_mainForm)
        m_mainForm = form;
    form->AfterConstruction();
}

TForm *TApplication::CreateForm(const QMetaObject &formClass)
{
    if (!formClass.inherits(&TForm::staticMetaObject))
        throw rtl::Exception(QStringLiteral("%1 is not a form class").arg(QString::fromLatin1(formClass.className())));
    QObject *object = formClass.newInstance(Q_ARG(classes::TComponent *, this));
    auto *form = qobject_cast<TForm *>(object);
    if (!form) {
        delete object;
        throw rtl::Exception(QStringLiteral("%1 cannot be created").arg(QString::fromLatin1(formClass.className())));
    }
    formCreated(form);
    return form;
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void TApplication::Run()
{
    if (m_mainForm)
        m_mainForm->Show();
    while (!m_terminated)
        QCoreApplication::exec();
}

void TApplication::Terminate()
{
    m_terminated = true;
    for (const QPointer<TForm> &form : m_modalForms)
        if (form && form->m_modalLoop)
            form->m_modalLoop->exit();
    QCoreApplication::quit();
}

void TApplication::Minimize()
{
    for (TForm *form : Screen()->m_forms)
        if (form->Visible())
            form->Handle()->showMinimized();
    m_minimized = true;
}

void TApplication::Restore()
{
    for (TForm *form : Screen()->m_forms)
        if (form->Visible() && form->Handle()->isMinimized()) {
            if (form->m_windowState == wsMaximized)
                form->Handle()->showMaximized();
            else
                form->Handle()->showNormal();
        }
    m_minimized = false;
}

void TApplication::BringToFront()
{
    TForm *form = Screen()->ActiveForm();
    if (!form || !form->Visible())
        form = m_mainForm;
    if (form && form->Visible())
        form->BringToFront();
}

bool TApplication::Active() const { return QApplication::activeWindow() != nullptr; }

void TApplication::SetHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    if (OnHint)
        OnHint(this);
}

bool TApplication::HelpCommand(word command, qintptr data)
{
    bool callHelp = true;
    bool result = false;
    if (OnHelp)
        result = OnHelp(command, data, callHelp);
    return result;
}

void TApplication::HandleException(const std::exception *e)
{
    if (OnException) {
        OnException(this, e);
        return;
    }
    ShowException(e);
}

void TApplication::ShowException(const std::exception *e)
{
    QString message;
    if (auto *re = dynamic_cast<const rtl::Exception *>(e))
        message = re->Message();
    else if (e)
        message = QString::fromUtf8(e->what());
    else
        message = QStringLiteral("Unknown error");
    MessageBox(message, Title(), MB_OK | MB_ICONERROR);
}

void TApplication::idle()
{
    if (!OnIdle || m_inIdle)
        return;
    m_inIdle = true;
    bool done = true;
    try {
        OnIdle(this, done);
    } catch (const std::exception &e) {
        detail::reportException(&e);
    }
    m_inIdle = false;
    if (!done)
        QTimer::singleShot(0, this, [] {});
}

// --- TScreen -----------------------------------------------------------------

TScreen::TScreen(classes::TComponent *owner) : TComponent(owner) {}

TScreen::~TScreen()
{
    if (m_cursor != crDefault && qApp)
        QGuiApplication::restoreOverrideCursor();
}

TForm *TScreen::Forms(int index) const
{
    if (index < 0 || index >= m_forms.size())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_forms[index];
}

TForm *TScreen::ActiveForm() const
{
    if (TControl *c = TControl::FromWidget(QApplication::activeWindow()))
        if (auto *form = qobject_cast<TForm *>(c))
            return form;
    return m_lastActive;
}

TWinControl *TScreen::ActiveControl() const
{
    if (TControl *c = TControl::FromWidget(QApplication::focusWidget())) {
        if (auto *wc = qobject_cast<TWinControl *>(c); wc && !qobject_cast<TForm *>(wc))
            return wc;
    }
    TForm *form = ActiveForm();
    return form ? form->ActiveControl() : nullptr;
}

int TScreen::Width() const
{
    if (m_testWidth > 0)
        return m_testWidth;
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 800;
}

int TScreen::Height() const
{
    if (m_testHeight > 0)
        return m_testHeight;
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 600;
}

void TScreen::SetSizeForTesting(int width, int height)
{
    m_testWidth = width;
    m_testHeight = height;
}

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    if (m_cursor != crDefault)
        QGuiApplication::restoreOverrideCursor();
    m_cursor = cursor;
    if (cursor != crDefault) {
        static const QHash<int, Qt::CursorShape> shapes = {
            {crNone, Qt::BlankCursor}, {crArrow, Qt::ArrowCursor}, {crCross, Qt::CrossCursor},
            {crIBeam, Qt::IBeamCursor}, {crHourGlass, Qt::WaitCursor}, {crSQLWait, Qt::WaitCursor},
            {crAppStart, Qt::BusyCursor}, {crHandPoint, Qt::PointingHandCursor}, {crNo, Qt::ForbiddenCursor},
        };
        QGuiApplication::setOverrideCursor(QCursor(shapes.value(cursor, Qt::ArrowCursor)));
    }
}

} // namespace vcl
