#include "PresetButton_p.h"

#include "Bitmap.h"
#include "Exceptions.h"

namespace buttons::detail {

void CheckKind(const Generation &generation, int kind)
{
    if (kind < 0 || kind >= generation.count)
        throw rtl::EConvertError(QStringLiteral("Invalid kind %1").arg(kind));
}

void ApplyPreset(vcl::TBitBtn &button, const Generation &generation, int kind,
                 const std::function<void(const QString &)> &setCaption,
                 const std::function<void(const QString &)> &setHint)
{
    CheckKind(generation, kind);
    if (kind == 0 && !generation.customResets)
        return; // qCustom: nothing changes, no repaint
    button.SetNumGlyphs(1);
    button.vcl::TBitBtn::SetModalResult(vcl::mrNone);
    if (kind != 0) {
        const Preset &p = generation.presets[kind];
        button.Glyph()->LoadFromResourceName(QString::fromLatin1(p.glyph));
        if (p.caption)
            setCaption(QString::fromUtf16(p.caption));
        if (p.hint)
            setHint(QString::fromUtf16(p.hint));
        if (p.layout != Keep)
            button.SetLayout(vcl::TButtonLayout(p.layout));
        if (p.spacing != Keep)
            button.SetSpacing(p.spacing);
        if (p.width > 0)
            button.SetBounds(button.Left(), button.Top(), p.width, p.height);
        if (kind == generation.cancelKind)
            button.SetCancel(true);
    }
    button.Invalidate();
}

} // namespace buttons::detail
