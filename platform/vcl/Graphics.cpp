#include "Graphics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

namespace vcl {

TFont::TFont(QObject *parent) : QObject(parent) {}

void TFont::changed()
{
    if (OnChange)
        OnChange();
}

void TFont::Assign(const TFont *source)
{
    if (!source || source == this)
        return;
    if (Equals(source))
        return;
    m_charset = source->m_charset;
    m_color = source->m_color;
    m_name = source->m_name;
    m_style = source->m_style;
    // Keep the point size when resolutions differ.
    m_height = source->m_ppi == m_ppi ? source->m_height : -MulDiv(source->Size(), m_ppi, 72);
    changed();
}

bool TFont::Equals(const TFont *o) const
{
    return o && m_charset == o->m_charset && m_color == o->m_color && m_height == o->m_height
        && m_name == o->m_name && m_style == o->m_style && m_ppi == o->m_ppi;
}

void TFont::SetCharset(int charset)
{
    if (charset != m_charset) {
        m_charset = charset;
        changed();
    }
}

void TFont::SetColor(TColor color)
{
    if (color != m_color) {
        m_color = color;
        changed();
    }
}

void TFont::SetHeight(int height)
{
    if (height != m_height) {
        m_height = height;
        changed();
    }
}

void TFont::SetName(const QString &name)
{
    if (!name.isEmpty() && name != m_name) {
        m_name = name;
        changed();
    }
}

int TFont::Size() const { return -MulDiv(m_height, 72, m_ppi); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, m_ppi, 72)); }

void TFont::SetStyle(TFontStyles style)
{
    if (style != m_style) {
        m_style = style;
        changed();
    }
}

void TFont::SetPixelsPerInch(int ppi)
{
    if (ppi > 0 && ppi != m_ppi) {
        const int points = Size();
        m_ppi = ppi;
        m_height = -MulDiv(points, m_ppi, 72);
        changed();
    }
}

QString TFont::MapFaceName(const QString &name)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms shell dlg"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms shell dlg 2"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("segoe ui"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("system"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("ms serif"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("lucida console"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("fixedsys"), QStringLiteral("Liberation Mono")},
    };
    return map.value(name.trimmed().toLower(), name);
}

QFont TFont::ToQFont() const
{
    QFont f(MapFaceName(m_name));
    f.setStyleHint(QFont::SansSerif);
    f.setKerning(false);
    f.setBold(m_style.testFlag(fsBold));
    f.setItalic(m_style.testFlag(fsItalic));
    f.setUnderline(m_style.testFlag(fsUnderline));
    f.setStrikeOut(m_style.testFlag(fsStrikeOut));
    int pixels = 11;
    if (m_height < 0) {
        pixels = -m_height;
    } else if (m_height > 0) {
        // A cell height includes the internal leading: find the em size whose
        // ascent plus descent gives it.
        QFont probe = f;
        probe.setPixelSize(100);
        const QFontMetricsF fm(probe);
        const qreal cell = fm.ascent() + fm.descent();
        pixels = cell > 0 ? qMax(1, qRound(m_height * 100.0 / cell)) : m_height;
    }
    f.setPixelSize(pixels);
    return f;
}

TPen::TPen(QObject *parent) : QObject(parent) {}

void TPen::Assign(const TPen *s)
{
    if (!s || s == this)
        return;
    m_color = s->m_color;
    m_style = s->m_style;
    m_width = s->m_width;
    if (OnChange)
        OnChange();
}

void TPen::SetColor(TColor color)
{
    m_color = color;
    if (OnChange)
        OnChange();
}

void TPen::SetStyle(TPenStyle style)
{
    m_style = style;
    if (OnChange)
        OnChange();
}

void TPen::SetWidth(int width)
{
    m_width = qMax(0, width);
    if (OnChange)
        OnChange();
}

TBrush::TBrush(QObject *parent) : QObject(parent) {}

void TBrush::Assign(const TBrush *s)
{
    if (!s || s == this)
        return;
    m_color = s->m_color;
    m_style = s->m_style;
    if (OnChange)
        OnChange();
}

void TBrush::SetColor(TColor color)
{
    m_color = color;
    if (m_style == bsClear)
        m_style = bsSolid;
    if (OnChange)
        OnChange();
}

void TBrush::SetStyle(TBrushStyle style)
{
    m_style = style;
    if (OnChange)
        OnChange();
}

} // namespace vcl
