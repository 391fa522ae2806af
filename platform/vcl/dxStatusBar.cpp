#include "dxStatusBar.h"

#include "ClassRegistry.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace vcl {

namespace {

const bool registered = classes::RegisterUnitClasses<TdxStatusBar>("dxStatusBar");

constexpr int PanelGap = 2;

} // namespace

TdxStatusBar::TdxStatusBar(classes::TComponent *owner)
    : TCustomControl(owner, false), m_lookAndFeel(new TcxLookAndFeel(this))
{
    SetParentColor(false);
    SetColor(clBtnFace);
    SetTabStop(false);
    SetBounds(0, 0, 300, 20);
    m_lookAndFeel->OnChanged = [this] { Invalidate(); };
}

TdxStatusBar::~TdxStatusBar() { m_lookAndFeel->OnChanged = nullptr; }

void TdxStatusBar::SetPanels(const QStringList &texts)
{
    m_texts = texts;
    Invalidate();
}

QStringList TdxStatusBar::PanelWidths() const
{
    QStringList list;
    for (int w : m_widths)
        list << QString::number(w);
    return list;
}

void TdxStatusBar::SetPanelWidths(const QStringList &widths)
{
    m_widths.clear();
    for (const QString &w : widths)
        m_widths << std::max(0, w.trimmed().toInt());
    Invalidate();
}

void TdxStatusBar::SetPanelText(int index, const QString &text)
{
    if (index < 0)
        return;
    while (m_texts.size() <= index)
        m_texts << QString();
    m_texts[index] = text;
    Invalidate();
}

TRect TdxStatusBar::PanelRect(int index) const
{
    if (index < 0 || index >= m_texts.size())
        return Rect(0, 0, 0, 0);
    // A panel never cuts its text: a set width grows to fit it.
    const QFontMetrics fm(Font()->ToQFont());
    auto width = [&](int i) {
        return PanelWidth(i) > 0 ? std::max(PanelWidth(i), fm.horizontalAdvance(m_texts[i]) + 6) : 0;
    };
    int fixed = 0;
    int fill = 0;
    for (int i = 0; i < m_texts.size(); ++i) {
        if (PanelWidth(i) > 0)
            fixed += width(i);
        else
            ++fill;
    }
    const int inner = ClientWidth() - PanelGap * (int(m_texts.size()) + 1);
    const int fillWidth = fill ? std::max(0, (inner - fixed) / fill) : 0;
    int x = PanelGap;
    for (int i = 0; i < index; ++i)
        x += (PanelWidth(i) > 0 ? width(i) : fillWidth) + PanelGap;
    const int w = PanelWidth(index) > 0 ? width(index) : fillWidth;
    return Rect(x, 2, std::min(x + w, ClientWidth() - PanelGap), ClientHeight() - 1);
}

void TdxStatusBar::Paint()
{
    TCanvas *canvas = Canvas();
    const auto kind = m_lookAndFeel->Kind();
    TRect all = ClientRect();
    if (kind == lfOffice11) {
        canvas->Paint([&](QPainter &p) {
            QLinearGradient g(0, 0, 0, ClientHeight());
            g.setColorAt(0, QColor(221, 236, 254));
            g.setColorAt(1, QColor(175, 203, 240));
            p.fillRect(QRect(0, 0, ClientWidth(), ClientHeight()), g);
        });
    } else {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(all);
    }
    for (int i = 0; i < m_texts.size(); ++i) {
        TRect r = PanelRect(i);
        if (r.Width() <= 0)
            continue;
        if (kind == lfOffice11) {
            canvas->Paint([&](QPainter &p) {
                p.setPen(QColor(127, 157, 185));
                p.drawLine(r.Right - 1, r.Top + 1, r.Right - 1, r.Bottom - 2);
            });
        } else {
            Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        }
        TRect text = Rect(r.Left + 3, r.Top, r.Right - 2, r.Bottom);
        canvas->Font()->Assign(Font());
        canvas->DrawText(m_texts[i], text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    TCustomControl::Paint();
}

} // namespace vcl
