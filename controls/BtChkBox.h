#pragma once
// BtChkBox: a check box drawn from bitmaps.
//
// TBitCheckBox shows one of three bitmaps (unchecked, checked, grayed) with
// its caption beside it. A bitmap may hold two images side by side; the
// second is shown while the control is disabled. Without bitmaps of its own
// the control uses the package pictures "UNCHECKED", "CHECKED" and "GRAYED".
#include "Bitmap.h"
#include "Controls.h"
#include "qvglobal.h"

#include <QString>
#include <cstdint>

namespace BtChkBox {
Q_NAMESPACE_EXPORT(QVUTEIS_EXPORT)

/// Side of the caption: taLeftJustify puts the caption left and the glyph
/// at the right edge; taRightJustify the glyph left and the caption after it.
enum TLeftRight : uint8_t { taLeftJustify, taRightJustify };
Q_ENUM_NS(TLeftRight)

class QVUTEIS_EXPORT TBitCheckBox : public vcl::TCustomControl {
    Q_OBJECT
    Q_PROPERTY(BtChkBox::TLeftRight Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(vcl::TBitmap *CheckedGlyph READ CheckedGlyph WRITE SetCheckedGlyph)
    Q_PROPERTY(int CheckedNumGlyphs READ CheckedNumGlyphs WRITE SetCheckedNumGlyphs)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(vcl::TBitmap *GrayedGlyph READ GrayedGlyph WRITE SetGrayedGlyph)
    Q_PROPERTY(int GrayedNumGlyphs READ GrayedNumGlyphs WRITE SetGrayedNumGlyphs)
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_PROPERTY(vcl::TCheckBoxState State READ State WRITE SetState)
    Q_PROPERTY(vcl::TBitmap *UncheckedGlyph READ UncheckedGlyph WRITE SetUncheckedGlyph)
    Q_PROPERTY(int UncheckedNumGlyphs READ UncheckedNumGlyphs WRITE SetUncheckedNumGlyphs)
    Q_CLASSINFO("Default.Alignment", "taRightJustify")
    Q_CLASSINFO("Default.AllowGrayed", "False")
    Q_CLASSINFO("Default.Checked", "False")
    Q_CLASSINFO("Default.CheckedNumGlyphs", "1")
    Q_CLASSINFO("Default.GrayedNumGlyphs", "1")
    Q_CLASSINFO("Default.State", "cbUnchecked")
    Q_CLASSINFO("Default.UncheckedNumGlyphs", "1")
    Q_CLASSINFO("Default.ParentCtl3D", "True")
    Q_CLASSINFO("Stored.Checked", "NotStored")
    Q_CLASSINFO("Stored.Ctl3D", "IsCtl3DStored")
    Q_CLASSINFO("Stored.CheckedGlyph", "IsCheckedGlyphStored")
    Q_CLASSINFO("Stored.GrayedGlyph", "IsGrayedGlyphStored")
    Q_CLASSINFO("Stored.UncheckedGlyph", "IsUncheckedGlyphStored")

public:
    /// 97 x 17 pixels, unchecked, caption right of the built-in pictures.
    Q_INVOKABLE explicit TBitCheckBox(classes::TComponent *owner = nullptr);
    ~TBitCheckBox() override;

    TLeftRight Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRight value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    bool Checked() const { return FState == vcl::cbChecked; }
    void SetChecked(bool value) { SetState(value ? vcl::cbChecked : vcl::cbUnchecked); }
    /// Changes the state and repaints; fires no OnClick.
    vcl::TCheckBoxState State() const { return FState; }
    void SetState(vcl::TCheckBoxState value);

    vcl::TBitmap *CheckedGlyph() const { return FCheckedGlyph; }
    vcl::TBitmap *GrayedGlyph() const { return FGrayedGlyph; }
    vcl::TBitmap *UncheckedGlyph() const { return FUncheckedGlyph; }
    /// Copies the bitmap (null: the built-in picture); a width that is a whole
    /// multiple of the height sets the image count (kept within 1..2).
    void SetCheckedGlyph(const vcl::TBitmap *value);
    void SetGrayedGlyph(const vcl::TBitmap *value);
    void SetUncheckedGlyph(const vcl::TBitmap *value);

    int CheckedNumGlyphs() const { return FCheckedNumGlyphs; }
    int GrayedNumGlyphs() const { return FGrayedNumGlyphs; }
    int UncheckedNumGlyphs() const { return FUncheckedNumGlyphs; }
    /// Below 1 stores 1, above 2 stores 2.
    void SetCheckedNumGlyphs(int value);
    void SetGrayedNumGlyphs(int value);
    void SetUncheckedNumGlyphs(int value);

    /// 3-D look: a disabled caption gets a highlight shadow.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool value);

    /// Next state: unchecked -> grayed (when allowed) or checked;
    /// checked -> unchecked; grayed -> checked.
    virtual void Toggle();
    /// Toggle, OnClick, then takes the focus when it can.
    void Click() override;

    Q_INVOKABLE bool NotStored() const { return false; }
    Q_INVOKABLE bool IsCtl3DStored() const { return !FParentCtl3D; }
    Q_INVOKABLE bool IsCheckedGlyphStored() const;
    Q_INVOKABLE bool IsGrayedGlyphStored() const;
    Q_INVOKABLE bool IsUncheckedGlyphStored() const;

protected:
    void Paint() override;
    void KeyPress(QChar &key) override;
    bool DialogChar(QChar ch) override;
    bool WantsChars() const override { return false; }
    void FontChanged() override;
    void EnabledChanged() override;
    void TextChanged() override;
    bool WidgetEvent(QEvent *event) override;

private:
    void setGlyph(vcl::TBitmap *target, const vcl::TBitmap *value, const char *resource, void (TBitCheckBox::*setCount)(int));
    static bool differsFromResource(const vcl::TBitmap *bitmap, const char *resource);

    TLeftRight FAlignment = taRightJustify;
    vcl::TCheckBoxState FState = vcl::cbUnchecked;
    bool FAllowGrayed = false;
    vcl::TBitmap *FCheckedGlyph;
    vcl::TBitmap *FGrayedGlyph;
    vcl::TBitmap *FUncheckedGlyph;
    int FCheckedNumGlyphs = 1;
    int FGrayedNumGlyphs = 1;
    int FUncheckedNumGlyphs = 1;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
};

} // namespace BtChkBox
