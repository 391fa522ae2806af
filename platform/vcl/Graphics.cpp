#include "Graphics.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

/// Average width of a letter (the 52 of A-Z a-z) per pixel of character
/// height in the classic user-interface faces: about 5.7 pixels at 8 points.
double classicLetterWidth(const QString &lowerName)
{
    static const QHash<QString, double> widths = {
        {QStringLiteral("ms sans serif"), 0.52},        {QStringLiteral("microsoft sans serif"), 0.52},
        {QStringLiteral("ms shell dlg"), 0.52},         {QStringLiteral("ms shell dlg 2"), 0.52},
        {QStringLiteral("tahoma"), 0.52},
    };
    return widths.value(lowerName, 0.0);
}

double letterWidth(QFont font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
}

/// The classic faces draw in the substitute family unless its letters are
/// wider than theirs; then they draw with the widths of the family's narrow
/// face (Liberation Sans Narrow), condensed from the family so that ascent
/// and descent, and with them every text height, stay the family's.
QFont substitute(const QString &name, QFont font)
{
    const QString family = TFont::MapFaceName(name);
    font.setFamily(family);
    const double classic = classicLetterWidth(name.trimmed().toLower());
    if (classic <= 0 || font.pixelSize() <= 0)
        return font;
    static QHash<QString, int> stretches; // by family, pixel size and style
    const QString key = family + QLatin1Char('/') + QString::number(font.pixelSize()) + QLatin1Char('/') +
                        QString::number(font.bold()) + QString::number(font.italic());
    auto it = stretches.constFind(key);
    if (it == stretches.constEnd()) {
        int stretch = 100;
        const double regular = letterWidth(font);
        if (regular > classic * font.pixelSize() * 1.02) {
            QFont narrow = font;
            narrow.setFamily(family + QStringLiteral(" Narrow"));
            const bool installed = QFontInfo(narrow).family().compare(narrow.family(), Qt::CaseInsensitive) == 0;
            const double wanted = installed ? letterWidth(narrow) : classic * font.pixelSize();
            stretch = qBound(50, int(std::floor(100.0 * wanted / regular)), 100);
        }
        it = stretches.insert(key, stretch);
    }
    if (*it != 100)
        font.setStretch(*it);
    return font;
}

} // namespace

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
    return substitute(m_name, f);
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
