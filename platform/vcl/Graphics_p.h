#pragma once
// Helpers of the visual layer that speak Qt.
#include "UITypes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cmath>

class QPainter;

namespace vcl::detail {

inline QRect toQRect(const TRect &r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect fromQRect(const QRect &r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }
inline QPoint toQPoint(const TPoint &p) { return QPoint(p.X, p.Y); }

/// Cell height as the platform measures it: ascent and descent each rounded up.
inline int textHeight(const QFont &font)
{
    const QFontMetricsF fm(font);
    return int(std::ceil(fm.ascent() - 0.01)) + int(std::ceil(fm.descent() - 0.01));
}
inline int textAscent(const QFont &font) { return int(std::ceil(QFontMetricsF(font).ascent() - 0.01)); }
inline int textWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text) - 0.01));
}

/// Caption without accelerator marks ("&&" stays one "&").
QString stripAccelerator(const QString &caption);
/// The accelerator character of a caption (the one after a single "&"), or null.
QChar acceleratorOf(const QString &caption);
/// Caption with "\r\n" and "\r" as "\n".
QString normalizeBreaks(const QString &text);

/// Lines of a text as drawn in `width` pixels: explicit breaks (CR, LF,
/// CRLF) always, and with wordWrap a break at the last blank that keeps the
/// line inside the width (a word wider than the width stays whole). With
/// `accel` the "&" marks do not count for widths.
QStringList layoutLines(const QFont &font, const QString &text, int width, bool wordWrap, bool accel);
/// Widest of the lines, in pixels.
int linesWidth(const QFont &font, const QStringList &lines, bool accel);

/// Draws laid-out lines in `rect`: horizontal alignment by `alignment`,
/// vertical by `layout`, one cell height per line; "&" marks draw as
/// underlines when `accel`. A disabled text is etched (highlight, then grey).
void drawLines(QPainter &p, const QRect &rect, const QFont &font, const QStringList &lines, TAlignment alignment,
               TTextLayout layout, bool accel, bool enabled, const QColor &color);

} // namespace vcl::detail
