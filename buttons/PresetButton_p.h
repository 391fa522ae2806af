#pragma once
// The preset engine shared by both generations of preset action buttons
// (qBotoes::TqBitBtn, qbotoes2::TqBitBtn2). A generation is data: its preset
// table and whether choosing qCustom resets the button.
#include "Buttons.h"

#include <QString>
#include <climits>
#include <functional>

namespace buttons::detail {

/// A layout or spacing the preset leaves as it is.
constexpr int Keep = INT_MIN;

/// One preset: a null glyph, caption or hint, Keep, or a zero width leaves
/// that attribute as it is.
struct Preset {
    const char *glyph;
    const char16_t *caption;
    const char16_t *hint;
    int layout;
    int spacing;
    int width;
    int height;
};

/// What sets one generation apart from the other.
struct Generation {
    const Preset *presets;     // one per kind, ordinal 0 (qCustom) first
    int count;
    int cancelKind;            // the kind that also sets Cancel
    bool customResets;         // qCustom too sets NumGlyphs 1, ModalResult 0 and repaints
};

/// Raises rtl::EConvertError for an ordinal outside the generation's kinds.
void CheckKind(const Generation &generation, int kind);

/// Applies preset `kind` of `generation` to `button`; caption and hint go
/// through the given setters, which leave the kind alone.
void ApplyPreset(vcl::TBitBtn &button, const Generation &generation, int kind,
                 const std::function<void(const QString &)> &setCaption,
                 const std::function<void(const QString &)> &setHint);

} // namespace buttons::detail
