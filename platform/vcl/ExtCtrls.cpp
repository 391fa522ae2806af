#include "ExtCtrls.h"

#include "Controls_p.h"
#include "EventBinding_p.h"
#include "Graphics_p.h"

#include <QPainter>
#include <QTimer>

namespace vcl {

// --- TPanel ------------------------------------------------------------------

TPanel::TPanel(classes::TComponent *owner) : TCustomControl(owner, false)
{
    SetParentColor(false);
    SetColor(clBtnFace);
    SetTabStop(false);
    SetBounds(0, 0, 185, 41);
}

void TPanel::changed()
{
    Realign();
    Invalidate();
}

void TPanel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut cut)
{
    m_bevelInner = cut;
    changed();
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    m_bevelOuter = cut;
    changed();
}

void TPanel::SetBevelWidth(int width)
{
    m_bevelWidth = qMax(1, width);
    changed();
}

void TPanel::SetBorderWidth(int width)
{
    m_borderWidth = qMax(0, width);
    changed();
}

void TPanel::SetBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style == bsNone ? bsNone : bsSingle;
    changed();
}

void TPanel::AdjustClientRect(TRect &r) const
{
    int inset = m_borderWidth;
    if (m_borderStyle != bsNone)
        inset += 2;
    if (m_bevelOuter != bvNone)
        inset += m_bevelWidth;
    if (m_bevelInner != bvNone)
        inset += m_bevelWidth;
    r = Rect(r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset);
}

void TPanel::Paint()
{
    TCanvas *canvas = Canvas();
    TRect r = ClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        if (cut == bvSpace) {
            Frame3D(canvas, r, Color(), Color(), m_bevelWidth);
            return;
        }
        const TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(canvas, r, top, bottom, m_bevelWidth);
    };
    if (m_borderStyle != bsNone) {
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        Frame3D(canvas, r, cl3DDkShadow, cl3DLight, 1);
    }
    bevel(m_bevelOuter);
    Frame3D(canvas, r, Color(), Color(), m_borderWidth);
    bevel(m_bevelInner);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    if (!Caption().isEmpty()) {
        canvas->Paint([&](QPainter &p) {
            const QFont f = Font()->ToQFont();
            const QStringList lines = detail::layoutLines(f, Caption(), 0, false, true);
            p.setClipRect(detail::toQRect(r));
            detail::drawLines(p, detail::toQRect(r), f, lines, m_alignment, tlCenter, true, Enabled(),
                              ColorToQColor(Font()->Color()));
        });
    }
    TCustomControl::Paint();
}

void TPanel::Resize()
{
    if (OnResize)
        OnResize(this);
}

bool TPanel::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    if (detail::bindIf(event, "OnResize", OnResize, target, method)) {
        RememberEvent(event, method);
        return true;
    }
    return TCustomControl::BindEvent(event, target, method);
}

// --- TImage ------------------------------------------------------------------

TImage::TImage(classes::TComponent *owner) : TGraphicControl(owner), m_picture(std::make_unique<TPicture>())
{
    m_picture->OnChange = [this] { pictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() { m_picture->OnChange = nullptr; }

void TImage::pictureChanged()
{
    m_picture->Bitmap()->SetTransparent(m_transparent);
    if (m_autoSize && !m_picture->Empty())
        SetBounds(Left(), Top(), m_picture->Width(), m_picture->Height());
    Invalidate();
}

TCanvas *TImage::ImageCanvas()
{
    TBitmap *bitmap = m_picture->Bitmap();
    if (bitmap->Empty()) {
        bitmap->SetSize(qMax(1, Width()), qMax(1, Height()));
        bitmap->SetPixelFormat(pf24bit);
    }
    return bitmap->Canvas();
}

void TImage::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    pictureChanged();
}

void TImage::SetCenter(bool center)
{
    m_center = center;
    Invalidate();
}

void TImage::SetProportional(bool proportional)
{
    m_proportional = proportional;
    Invalidate();
}

void TImage::SetStretch(bool stretch)
{
    m_stretch = stretch;
    Invalidate();
}

void TImage::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    pictureChanged();
}

TRect TImage::DestRect() const
{
    int w = m_picture->Width();
    int h = m_picture->Height();
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    if (m_stretch || (m_proportional && (w > cw || h > ch))) {
        if (m_proportional && w > 0 && h > 0) {
            if (qint64(cw) * h > qint64(ch) * w) {
                w = MulDiv(w, ch, h);
                h = ch;
            } else {
                h = MulDiv(h, cw, w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0;
    int y = 0;
    if (m_center) {
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return Bounds(x, y, w, h);
}

void TImage::Paint()
{
    if (!m_picture->Empty()) {
        const TRect dest = DestRect();
        if (dest.Width() == m_picture->Width() && dest.Height() == m_picture->Height())
            Canvas()->Draw(dest.Left, dest.Top, m_picture->Bitmap());
        else
            Canvas()->StretchDraw(dest, m_picture->Bitmap());
    }
    TGraphicControl::Paint();
}

// --- TTimer ------------------------------------------------------------------

TTimer::TTimer(classes::TComponent *owner) : TComponent(owner), m_timer(std::make_unique<QTimer>())
{
    QObject::connect(m_timer.get(), &QTimer::timeout, this, [this] {
        try {
            Timer();
        } catch (const std::exception &e) {
            detail::reportException(&e);
        } catch (...) {
            detail::reportException(nullptr);
        }
    });
    update();
}

TTimer::~TTimer() { m_timer->stop(); }

void TTimer::update()
{
    if (m_enabled && m_interval > 0 && !Loading())
        m_timer->start(m_interval);
    else
        m_timer->stop();
}

void TTimer::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void TTimer::SetInterval(int interval)
{
    m_interval = qMax(0, interval);
    update();
}

void TTimer::Loaded()
{
    TComponent::Loaded();
    update();
}

void TTimer::Timer()
{
    if (OnTimer)
        OnTimer(this);
}

bool TTimer::BindEvent(const QString &event, QObject *target, const QByteArray &method)
{
    if (detail::bindIf(event, "OnTimer", OnTimer, target, method)) {
        RememberEvent(event, method);
        return true;
    }
    return TComponent::BindEvent(event, target, method);
}

} // namespace vcl
