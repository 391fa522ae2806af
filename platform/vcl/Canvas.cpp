#include "Canvas.h"

#include "Bitmap.h"
#include "Graphics_p.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vcl {

namespace detail {

QString stripAccelerator(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&');
            ++i;
            if (i < caption.size() && caption[i] != QLatin1Char('&'))
                out += caption[i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

QChar acceleratorOf(const QString &caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return QChar();
}

QString normalizeBreaks(const QString &text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QStringList layoutLines(const QFont &font, const QString &text, int width, bool wordWrap, bool accel)
{
    auto measure = [&](const QString &s) { return textWidth(font, accel ? stripAccelerator(s) : s); };
    QStringList out;
    const QStringList paragraphs = normalizeBreaks(text).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        if (!wordWrap || width <= 0 || measure(para) <= width) {
            out << para;
            continue;
        }
        QString line;
        int i = 0;
        const int n = int(para.size());
        while (i < n) {
            // Next word with the blanks before it.
            int j = i;
            while (j < n && para[j] == QLatin1Char(' '))
                ++j;
            while (j < n && para[j] != QLatin1Char(' '))
                ++j;
            const QString piece = para.mid(i, j - i);
            if (line.isEmpty()) {
                line = piece;
            } else if (measure(line + piece) <= width) {
                line += piece;
            } else {
                out << line;
                line = piece;
                while (line.startsWith(QLatin1Char(' ')))
                    line.remove(0, 1);
            }
            i = j;
        }
        out << line;
    }
    return out;
}

int linesWidth(const QFont &font, const QStringList &lines, bool accel)
{
    int w = 0;
    for (const QString &line : lines)
        w = qMax(w, textWidth(font, accel ? stripAccelerator(line) : line));
    return w;
}

void drawLines(QPainter &p, const QRect &rect, const QFont &font, const QStringList &lines, TAlignment alignment,
               TTextLayout layout, bool accel, bool enabled, const QColor &color)
{
    const int lineHeight = textHeight(font);
    const int total = lineHeight * int(lines.size());
    int y = rect.top();
    if (layout == tlCenter)
        y = rect.top() + (rect.height() - total) / 2;
    else if (layout == tlBottom)
        y = rect.bottom() + 1 - total;
    p.setFont(font);
    for (const QString &line : lines) {
        const int w = textWidth(font, accel ? stripAccelerator(line) : line);
        int x = rect.left();
        if (alignment == taRightJustify)
            x = rect.right() + 1 - w;
        else if (alignment == taCenter)
            x = rect.left() + (rect.width() - w) / 2;
        const QRect lineRect(x, y, qMax(w, 1) + 2, lineHeight);
        QString shown = line;
        if (!accel)
            shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        if (!enabled) {
            p.setPen(ColorToQColor(clBtnHighlight));
            p.drawText(lineRect.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, shown);
            p.setPen(ColorToQColor(clGrayText));
        } else {
            p.setPen(color);
        }
        p.drawText(lineRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, shown);
        y += lineHeight;
    }
}

} // namespace detail

/// A painter for one drawing call, set up with the canvas's clip.
class PainterScope {
public:
    explicit PainterScope(TCanvas *canvas) : m_canvas(canvas)
    {
        if (canvas->m_external) {
            m_painter = canvas->m_external;
            m_painter->save();
        } else if (canvas->m_image && !canvas->m_image->isNull()) {
            QImage *image = canvas->m_image;
            if (image->format() == QImage::Format_Indexed8 || image->format() == QImage::Format_Mono
                || image->format() == QImage::Format_MonoLSB)
                *image = image->convertToFormat(QImage::Format_RGB32);
            m_own.begin(image);
            m_painter = &m_own;
        }
    }
    ~PainterScope()
    {
        if (!m_painter)
            return;
        if (m_painter == &m_own) {
            m_own.end();
            if (m_canvas->OnChange)
                m_canvas->OnChange();
        } else {
            m_painter->restore();
        }
    }
    QPainter *operator->() const { return m_painter; }
    QPainter *get() const { return m_painter; }
    explicit operator bool() const { return m_painter != nullptr; }

private:
    TCanvas *m_canvas;
    QPainter m_own;
    QPainter *m_painter = nullptr;
};

namespace {

QPen makePen(const TPen *pen)
{
    if (pen->Style() == psClear)
        return QPen(Qt::NoPen);
    QPen p(ColorToQColor(pen->Color()));
    p.setWidth(pen->Width() <= 1 ? 0 : pen->Width());
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    switch (pen->Style()) {
    case psDash: p.setStyle(Qt::DashLine); break;
    case psDot: p.setStyle(Qt::DotLine); break;
    case psDashDot: p.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
    }
    return p;
}

QBrush makeBrush(const TBrush *brush)
{
    const QColor c = ColorToQColor(brush->Color());
    switch (brush->Style()) {
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(c);
    }
}

} // namespace

TCanvas::TCanvas(QObject *parent)
    : QObject(parent), m_font(new TFont(this)), m_pen(new TPen(this)), m_brush(new TBrush(this))
{
}

TCanvas::~TCanvas() = default;

QFont TCanvas::qfont() const { return m_font->ToQFont(); }

void TCanvas::BindImage(QImage *image)
{
    m_image = image;
    m_external = nullptr;
}

void TCanvas::BeginPaint(QPainter *painter, const TRect &clip)
{
    m_external = painter;
    m_clip = clip;
}

void TCanvas::EndPaint() { m_external = nullptr; }

void TCanvas::Paint(const std::function<void(QPainter &)> &draw)
{
    PainterScope p(this);
    if (p)
        draw(*p.get());
}

TRect TCanvas::ClipRect() const
{
    if (m_external)
        return m_clip;
    if (m_image)
        return Bounds(0, 0, m_image->width(), m_image->height());
    return TRect{};
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = m_penPos;
    m_penPos = TPoint{x, y};
    PainterScope p(this);
    if (!p || (from.X == x && from.Y == y))
        return;
    // A flat cap leaves out the end point, as the platform's lines do.
    p->setPen(makePen(m_pen));
    p->drawLine(QPoint(from.X, from.Y), QPoint(x, y));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    PainterScope p(this);
    if (!p || right <= left || bottom <= top)
        return;
    p->setPen(makePen(m_pen));
    p->setBrush(makeBrush(m_brush));
    p->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    PainterScope p(this);
    if (!p)
        return;
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(makePen(m_pen));
    p->setBrush(makeBrush(m_brush));
    p->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cw, int ch)
{
    PainterScope p(this);
    if (!p)
        return;
    p->setPen(makePen(m_pen));
    p->setBrush(makeBrush(m_brush));
    p->drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), cw / 2.0, ch / 2.0);
}

void TCanvas::Polyline(const QList<TPoint> &points)
{
    PainterScope p(this);
    if (!p || points.size() < 2)
        return;
    p->setPen(makePen(m_pen));
    QPolygon poly;
    for (const TPoint &pt : points)
        poly << QPoint(pt.X, pt.Y);
    p->drawPolyline(poly);
}

void TCanvas::Polygon(const QList<TPoint> &points)
{
    PainterScope p(this);
    if (!p || points.size() < 2)
        return;
    p->setPen(makePen(m_pen));
    p->setBrush(makeBrush(m_brush));
    QPolygon poly;
    for (const TPoint &pt : points)
        poly << QPoint(pt.X, pt.Y);
    p->drawPolygon(poly);
}

void TCanvas::FillRect(const TRect &r)
{
    PainterScope p(this);
    if (!p || r.IsEmpty())
        return;
    p->fillRect(detail::toQRect(r), makeBrush(m_brush));
}

void TCanvas::FrameRect(const TRect &r)
{
    PainterScope p(this);
    if (!p || r.IsEmpty())
        return;
    const QColor c = ColorToQColor(m_brush->Color());
    const QRect q = detail::toQRect(r);
    p->fillRect(QRect(q.left(), q.top(), q.width(), 1), c);
    p->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), c);
    p->fillRect(QRect(q.left(), q.top(), 1, q.height()), c);
    p->fillRect(QRect(q.right(), q.top(), 1, q.height()), c);
}

void TCanvas::DrawFocusRect(const TRect &r)
{
    PainterScope p(this);
    if (!p || r.IsEmpty())
        return;
    QPen pen(QColor(0, 0, 0));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(0);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    const QFont f = qfont();
    const int w = detail::textWidth(f, text);
    {
        PainterScope p(this);
        if (p) {
            if (m_brush->Style() != bsClear)
                p->fillRect(QRect(x, y, w, detail::textHeight(f)), ColorToQColor(m_brush->Color()));
            p->setFont(f);
            p->setPen(ColorToQColor(m_font->Color()));
            p->drawText(QPoint(x, y + detail::textAscent(f)), text);
        }
    }
    m_penPos = TPoint{x + w, y};
}

void TCanvas::TextRect(const TRect &r, int x, int y, const QString &text)
{
    PainterScope p(this);
    if (!p)
        return;
    const QFont f = qfont();
    p->setClipRect(detail::toQRect(r), Qt::IntersectClip);
    if (m_brush->Style() != bsClear)
        p->fillRect(detail::toQRect(r), ColorToQColor(m_brush->Color()));
    p->setFont(f);
    p->setPen(ColorToQColor(m_font->Color()));
    p->drawText(QPoint(x, y + detail::textAscent(f)), text);
}

int TCanvas::DrawText(const QString &text, TRect &rect, unsigned flags)
{
    const QFont f = qfont();
    const bool accel = !(flags & DT_NOPREFIX);
    QString shown = text;
    if (flags & DT_EXPANDTABS)
        shown.replace(QLatin1Char('\t'), QStringLiteral("        "));
    QStringList lines;
    if (flags & DT_SINGLELINE) {
        shown.replace(QLatin1String("\r\n"), QLatin1String(" "));
        shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << shown;
    } else {
        lines = detail::layoutLines(f, shown, rect.Width(), flags & DT_WORDBREAK, accel);
    }
    const int height = detail::textHeight(f) * int(lines.size());
    if (flags & DT_CALCRECT) {
        rect.Right = rect.Left + detail::linesWidth(f, lines, accel);
        rect.Bottom = rect.Top + height;
        return height;
    }
    const TAlignment alignment = (flags & DT_CENTER) ? taCenter : (flags & DT_RIGHT) ? taRightJustify : taLeftJustify;
    TTextLayout layout = tlTop;
    if (flags & DT_SINGLELINE)
        layout = (flags & DT_VCENTER) ? tlCenter : (flags & DT_BOTTOM) ? tlBottom : tlTop;
    PainterScope p(this);
    if (!p)
        return height;
    const QRect r = detail::toQRect(rect);
    if (!(flags & DT_NOCLIP))
        p->setClipRect(r, Qt::IntersectClip);
    detail::drawLines(*p.get(), r, f, lines, alignment, layout, accel, true, ColorToQColor(m_font->Color()));
    return height;
}

int TCanvas::TextWidth(const QString &text) const { return detail::textWidth(qfont(), text); }

int TCanvas::TextHeight(const QString &) const { return detail::textHeight(qfont()); }

void TCanvas::Draw(int x, int y, const TBitmap *bitmap)
{
    if (!bitmap || bitmap->Empty())
        return;
    PainterScope p(this);
    if (p)
        p->drawImage(QPoint(x, y), bitmap->DrawImage());
}

void TCanvas::StretchDraw(const TRect &r, const TBitmap *bitmap)
{
    if (!bitmap || bitmap->Empty() || r.IsEmpty())
        return;
    PainterScope p(this);
    if (p)
        p->drawImage(detail::toQRect(r), bitmap->DrawImage());
}

TColor TCanvas::Pixels(int x, int y) const
{
    if (m_external || !m_image || !m_image->valid(x, y))
        return -1;
    return QColorToColor(QColor::fromRgb(m_image->pixel(x, y)));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    PainterScope p(this);
    if (p)
        p->fillRect(QRect(x, y, 1, 1), ColorToQColor(color));
}

void Frame3D(TCanvas *canvas, TRect &rect, TColor topColor, TColor bottomColor, int width)
{
    if (!canvas)
        return;
    canvas->Paint([&](QPainter &p) {
        for (int i = 0; i < width; ++i) {
            const QRect q = detail::toQRect(rect);
            const QColor top = ColorToQColor(topColor);
            const QColor bottom = ColorToQColor(bottomColor);
            p.fillRect(QRect(q.left(), q.top(), q.width() - 1, 1), top);
            p.fillRect(QRect(q.left(), q.top(), 1, q.height() - 1), top);
            p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), bottom);
            p.fillRect(QRect(q.right(), q.top(), 1, q.height()), bottom);
            rect = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
        }
    });
}

} // namespace vcl
