#include "UITypes.h"

#include <QColor>
#include <cstdlib>

namespace vcl {

namespace {
// The classic grey desktop scheme; fixed so that pictures of forms are stable.
constexpr QRgb kSystemColors[] = {
    qRgb(212, 208, 200), // scroll bar
    qRgb(58, 110, 165),  // background
    qRgb(10, 36, 106),   // active caption
    qRgb(128, 128, 128), // inactive caption
    qRgb(212, 208, 200), // menu
    qRgb(255, 255, 255), // window
    qRgb(0, 0, 0),       // window frame
    qRgb(0, 0, 0),       // menu text
    qRgb(0, 0, 0),       // window text
    qRgb(255, 255, 255), // caption text
    qRgb(212, 208, 200), // active border
    qRgb(212, 208, 200), // inactive border
    qRgb(128, 128, 128), // application workspace
    qRgb(10, 36, 106),   // highlight
    qRgb(255, 255, 255), // highlight text
    qRgb(212, 208, 200), // button face
    qRgb(128, 128, 128), // button shadow
    qRgb(128, 128, 128), // grey text
    qRgb(0, 0, 0),       // button text
    qRgb(212, 208, 200), // inactive caption text
    qRgb(255, 255, 255), // button highlight
    qRgb(64, 64, 64),    // 3D dark shadow
    qRgb(212, 208, 200), // 3D light
    qRgb(0, 0, 0),       // info text
    qRgb(255, 255, 225), // info background
    qRgb(181, 181, 181), // (unused)
    qRgb(0, 0, 128),     // hot light
    qRgb(166, 202, 240), // gradient active caption
    qRgb(192, 192, 192), // gradient inactive caption
    qRgb(10, 36, 106),   // menu highlight
    qRgb(212, 208, 200), // menu bar
};
constexpr int kSystemColorCount = int(sizeof(kSystemColors) / sizeof(kSystemColors[0]));
} // namespace

TColor ColorToRGB(TColor color)
{
    if (color < 0) {
        const int index = int(unsigned(color) & 0xFF);
        const QRgb rgb = index < kSystemColorCount ? kSystemColors[index] : qRgb(0, 0, 0);
        return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }
    if (color == clDefault)
        return ColorToRGB(clWindowText);
    return color & 0xFFFFFF;
}

QColor ColorToQColor(TColor color)
{
    if (color == clNone)
        return QColor(0, 0, 0, 0);
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToColor(const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0)
        return clNone;
    return RGB(color.red(), color.green(), color.blue());
}

const QList<QPair<QString, qint64>> &ColorIdents()
{
    static const QList<QPair<QString, qint64>> idents = {
        {QStringLiteral("clBlack"), clBlack}, {QStringLiteral("clMaroon"), clMaroon},
        {QStringLiteral("clGreen"), clGreen}, {QStringLiteral("clOlive"), clOlive},
        {QStringLiteral("clNavy"), clNavy}, {QStringLiteral("clPurple"), clPurple},
        {QStringLiteral("clTeal"), clTeal}, {QStringLiteral("clGray"), clGray},
        {QStringLiteral("clSilver"), clSilver}, {QStringLiteral("clRed"), clRed},
        {QStringLiteral("clLime"), clLime}, {QStringLiteral("clYellow"), clYellow},
        {QStringLiteral("clBlue"), clBlue}, {QStringLiteral("clFuchsia"), clFuchsia},
        {QStringLiteral("clAqua"), clAqua}, {QStringLiteral("clLtGray"), clLtGray},
        {QStringLiteral("clDkGray"), clDkGray}, {QStringLiteral("clWhite"), clWhite},
        {QStringLiteral("clMoneyGreen"), clMoneyGreen}, {QStringLiteral("clSkyBlue"), clSkyBlue},
        {QStringLiteral("clCream"), clCream}, {QStringLiteral("clMedGray"), clMedGray},
        {QStringLiteral("clNone"), clNone}, {QStringLiteral("clDefault"), clDefault},
        {QStringLiteral("clScrollBar"), clScrollBar}, {QStringLiteral("clBackground"), clBackground},
        {QStringLiteral("clActiveCaption"), clActiveCaption},
        {QStringLiteral("clInactiveCaption"), clInactiveCaption}, {QStringLiteral("clMenu"), clMenu},
        {QStringLiteral("clWindow"), clWindow}, {QStringLiteral("clWindowFrame"), clWindowFrame},
        {QStringLiteral("clMenuText"), clMenuText}, {QStringLiteral("clWindowText"), clWindowText},
        {QStringLiteral("clCaptionText"), clCaptionText},
        {QStringLiteral("clActiveBorder"), clActiveBorder},
        {QStringLiteral("clInactiveBorder"), clInactiveBorder},
        {QStringLiteral("clAppWorkSpace"), clAppWorkSpace}, {QStringLiteral("clHighlight"), clHighlight},
        {QStringLiteral("clHighlightText"), clHighlightText}, {QStringLiteral("clBtnFace"), clBtnFace},
        {QStringLiteral("clBtnShadow"), clBtnShadow}, {QStringLiteral("clGrayText"), clGrayText},
        {QStringLiteral("clBtnText"), clBtnText},
        {QStringLiteral("clInactiveCaptionText"), clInactiveCaptionText},
        {QStringLiteral("clBtnHighlight"), clBtnHighlight},
        {QStringLiteral("cl3DDkShadow"), cl3DDkShadow}, {QStringLiteral("cl3DLight"), cl3DLight},
        {QStringLiteral("clInfoText"), clInfoText}, {QStringLiteral("clInfoBk"), clInfoBk},
        {QStringLiteral("clGradientActiveCaption"), clGradientActiveCaption},
        {QStringLiteral("clGradientInactiveCaption"), clGradientInactiveCaption},
    };
    return idents;
}

QString ColorToString(TColor color)
{
    for (const auto &ident : ColorIdents())
        if (ident.second == color)
            return ident.first;
    return QLatin1Char('$') + QString::number(quint32(color), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

const QList<QPair<QString, qint64>> &CursorIdents()
{
    static const QList<QPair<QString, qint64>> idents = {
        {QStringLiteral("crDefault"), crDefault}, {QStringLiteral("crNone"), crNone},
        {QStringLiteral("crArrow"), crArrow}, {QStringLiteral("crCross"), crCross},
        {QStringLiteral("crIBeam"), crIBeam}, {QStringLiteral("crSizeNESW"), crSizeNESW},
        {QStringLiteral("crSizeNS"), crSizeNS}, {QStringLiteral("crSizeNWSE"), crSizeNWSE},
        {QStringLiteral("crSizeWE"), crSizeWE}, {QStringLiteral("crUpArrow"), crUpArrow},
        {QStringLiteral("crHourGlass"), crHourGlass}, {QStringLiteral("crDrag"), crDrag},
        {QStringLiteral("crNoDrop"), crNoDrop}, {QStringLiteral("crHSplit"), crHSplit},
        {QStringLiteral("crVSplit"), crVSplit}, {QStringLiteral("crMultiDrag"), crMultiDrag},
        {QStringLiteral("crSQLWait"), crSQLWait}, {QStringLiteral("crNo"), crNo},
        {QStringLiteral("crAppStart"), crAppStart}, {QStringLiteral("crHelp"), crHelp},
        {QStringLiteral("crHandPoint"), crHandPoint}, {QStringLiteral("crSizeAll"), crSizeAll},
    };
    return idents;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long p = static_cast<long long>(number) * numerator;
    long long q = p / denominator;
    const long long r = p % denominator;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(denominator)))
        q += ((p < 0) != (denominator < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

} // namespace vcl
