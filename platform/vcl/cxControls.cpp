#include "cxControls.h"

#include "ClassRegistry.h"

#include <QLinearGradient>
#include <QPainter>

namespace vcl {

namespace {

const bool registered = classes::RegisterUnitClasses<TcxTabControl, TcxLabel>("cxControls");

} // namespace

TcxLookAndFeel::TcxLookAndFeel(QObject *parent) : QObject(parent) {}

void TcxLookAndFeel::SetKind(TcxLookAndFeelKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    if (OnChanged)
        OnChanged();
}

void TcxLookAndFeel::SetNativeStyle(bool v)
{
    if (v == m_nativeStyle)
        return;
    m_nativeStyle = v;
    if (OnChanged)
        OnChanged();
}

void TcxLookAndFeel::Assign(const TcxLookAndFeel *other)
{
    if (!other)
        return;
    m_nativeStyle = other->m_nativeStyle;
    m_kind = other->m_kind;
    if (OnChanged)
        OnChanged();
}

void PaintLookAndFeelPanel(TCanvas *canvas, const TRect &rect, TcxLookAndFeelKind kind, TColor color)
{
    TRect r = rect;
    switch (kind) {
    case lfOffice11:
        canvas->Paint([&](QPainter &p) {
            const QRect q(r.Left, r.Top, r.Width(), r.Height());
            QLinearGradient g(q.topLeft(), q.bottomLeft());
            g.setColorAt(0, QColor(227, 239, 255));
            g.setColorAt(1, QColor(196, 218, 250));
            p.fillRect(q, g);
            p.setPen(QColor(127, 157, 185));
            p.drawRect(q.adjusted(0, 0, -1, -1));
        });
        return;
    case lfStandard:
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
        break;
    case lfFlat:
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        break;
    case lfUltraFlat:
        Frame3D(canvas, r, clBtnShadow, clBtnShadow, 1);
        break;
    }
    canvas->Brush()->SetColor(color);
    canvas->FillRect(r);
}

// --- TcxTabControl --------------------------------------------------------------

TcxTabControl::TcxTabControl(classes::TComponent *owner)
    : TCustomControl(owner, false), m_lookAndFeel(new TcxLookAndFeel(this))
{
    SetParentColor(false);
    SetColor(clBtnFace);
    SetTabStop(false);
    SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
    SetBounds(0, 0, 289, 193);
    m_lookAndFeel->OnChanged = [this] { Invalidate(); };
}

TcxTabControl::~TcxTabControl() { m_lookAndFeel->OnChanged = nullptr; }

void TcxTabControl::AdjustClientRect(TRect &rect) const
{
    // The one-pixel frame stays clear of aligned children.
    rect = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
}

void TcxTabControl::Paint()
{
    PaintLookAndFeelPanel(Canvas(), ClientRect(), m_lookAndFeel->Kind(), Color());
    TCustomControl::Paint();
}

// --- TcxLabel -------------------------------------------------------------------

TcxLabel::TcxLabel(classes::TComponent *owner) : TLabel(owner) { SetTransparent(true); }

} // namespace vcl
