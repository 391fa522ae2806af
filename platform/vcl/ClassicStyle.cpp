// The classic grey look of the layer's widgets.
#include "Controls_p.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

namespace vcl::detail {

namespace {

class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        switch (hint) {
        case SH_UnderlineShortcut:
            return 1;
        case SH_LineEdit_PasswordCharacter:
            if (widget) {
                const QVariant v = widget->property("qvPasswordChar");
                if (v.isValid() && v.toInt() > 0)
                    return v.toInt();
            }
            return '*';
        case SH_LineEdit_PasswordMaskDelay:
            return 0;
        case SH_EtchDisabledText:
            return 1;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_DefaultFrameWidth:
            return 2;
        case PM_ButtonShiftHorizontal:
        case PM_ButtonShiftVertical:
            return 1;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

} // namespace

QStyle *classicStyle()
{
    // Kept for the life of the process: widgets may outlive any owner.
    static QStyle *style = new ClassicStyle;
    return style;
}

QPalette classicPalette()
{
    auto c = [](TColor color) { return ColorToQColor(color); };
    QPalette pal;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Window, c(clBtnFace));
        pal.setColor(g, QPalette::WindowText, c(clWindowText));
        pal.setColor(g, QPalette::Base, c(clWindow));
        pal.setColor(g, QPalette::AlternateBase, c(clBtnFace));
        pal.setColor(g, QPalette::ToolTipBase, c(clInfoBk));
        pal.setColor(g, QPalette::ToolTipText, c(clInfoText));
        pal.setColor(g, QPalette::PlaceholderText, c(clGrayText));
        pal.setColor(g, QPalette::Text, c(clWindowText));
        pal.setColor(g, QPalette::Button, c(clBtnFace));
        pal.setColor(g, QPalette::ButtonText, c(clBtnText));
        pal.setColor(g, QPalette::BrightText, c(clWhite));
        pal.setColor(g, QPalette::Light, c(clBtnHighlight));
        pal.setColor(g, QPalette::Midlight, c(cl3DLight));
        pal.setColor(g, QPalette::Dark, c(clBtnShadow));
        pal.setColor(g, QPalette::Mid, QColor(160, 160, 160));
        pal.setColor(g, QPalette::Shadow, c(cl3DDkShadow));
        pal.setColor(g, QPalette::Highlight, c(clHighlight));
        pal.setColor(g, QPalette::HighlightedText, c(clHighlightText));
        pal.setColor(g, QPalette::Link, c(clBlue));
        pal.setColor(g, QPalette::LinkVisited, c(clPurple));
    }
    pal.setColor(QPalette::Disabled, QPalette::WindowText, c(clGrayText));
    pal.setColor(QPalette::Disabled, QPalette::Text, c(clGrayText));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, c(clGrayText));
    pal.setColor(QPalette::Disabled, QPalette::Base, c(clBtnFace));
    return pal;
}

} // namespace vcl::detail
