#include "BtChkBox.h"

#include "ClassRegistry.h"
#include "Graphics_p.h"
#include "Units.h"

#include <QEvent>
#include <QImage>
#include <QPainter>

namespace BtChkBox {

namespace {

const bool registered = classes::RegisterUnitClasses<TBitCheckBox>("BtChkBox");

qvuteis::UnitRegistration g_unit("BtChkBox", qvuteis::rankControls);

constexpr const char *kChecked = "CHECKED";
constexpr const char *kGrayed = "GRAYED";
constexpr const char *kUnchecked = "UNCHECKED";

int clampCount(int value) { return value < 1 ? 1 : value > 2 ? 2 : value; }

} // namespace

TBitCheckBox::TBitCheckBox(classes::TComponent *owner)
    : vcl::TCustomControl(owner), FCheckedGlyph(new vcl::TBitmap(this)), FGrayedGlyph(new vcl::TBitmap(this)),
      FUncheckedGlyph(new vcl::TBitmap(this))
{
    SetControlStyle(vcl::TControlStyle(vcl::csClickEvents | vcl::csSetCaption | vcl::csOpaque));
    SetBounds(Left(), Top(), 97, 17);
    SetTabStop(true);
    for (vcl::TBitmap *b : {FCheckedGlyph, FGrayedGlyph, FUncheckedGlyph})
        b->OnChange = [this] { Invalidate(); };
    SetCheckedGlyph(nullptr);
    SetGrayedGlyph(nullptr);
    SetUncheckedGlyph(nullptr);
}

// The bitmaps are children of the control and go with it.
TBitCheckBox::~TBitCheckBox() = default;

void TBitCheckBox::SetAlignment(TLeftRight value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TBitCheckBox::SetState(vcl::TCheckBoxState value)
{
    if (value == FState)
        return;
    FState = value;
    Invalidate();
}

void TBitCheckBox::setGlyph(vcl::TBitmap *target, const vcl::TBitmap *value, const char *resource,
                            void (TBitCheckBox::*setCount)(int))
{
    if (value)
        target->Assign(value);
    else if (!target->LoadFromResourceName(QString::fromLatin1(resource)))
        target->Clear();
    if (target->Height() != 0 && target->Width() % target->Height() == 0)
        (this->*setCount)(target->Width() / target->Height());
    Invalidate();
}

void TBitCheckBox::SetCheckedGlyph(const vcl::TBitmap *value)
{
    setGlyph(FCheckedGlyph, value, kChecked, &TBitCheckBox::SetCheckedNumGlyphs);
}

void TBitCheckBox::SetGrayedGlyph(const vcl::TBitmap *value)
{
    setGlyph(FGrayedGlyph, value, kGrayed, &TBitCheckBox::SetGrayedNumGlyphs);
}

void TBitCheckBox::SetUncheckedGlyph(const vcl::TBitmap *value)
{
    setGlyph(FUncheckedGlyph, value, kUnchecked, &TBitCheckBox::SetUncheckedNumGlyphs);
}

void TBitCheckBox::SetCheckedNumGlyphs(int value)
{
    FCheckedNumGlyphs = clampCount(value);
    Invalidate();
}

void TBitCheckBox::SetGrayedNumGlyphs(int value)
{
    FGrayedNumGlyphs = clampCount(value);
    Invalidate();
}

void TBitCheckBox::SetUncheckedNumGlyphs(int value)
{
    FUncheckedNumGlyphs = clampCount(value);
    Invalidate();
}

void TBitCheckBox::SetCtl3D(bool value)
{
    FParentCtl3D = false;
    if (value == FCtl3D)
        return;
    FCtl3D = value;
    Invalidate();
}

void TBitCheckBox::SetParentCtl3D(bool value)
{
    FParentCtl3D = value;
    // The layer's parents always have the 3-D look.
    if (value && !FCtl3D) {
        FCtl3D = true;
        Invalidate();
    }
}

bool TBitCheckBox::differsFromResource(const vcl::TBitmap *bitmap, const char *resource)
{
    vcl::TBitmap builtIn;
    builtIn.LoadFromResourceName(QString::fromLatin1(resource));
    return bitmap->Image() != builtIn.Image();
}

bool TBitCheckBox::IsCheckedGlyphStored() const { return differsFromResource(FCheckedGlyph, kChecked); }
bool TBitCheckBox::IsGrayedGlyphStored() const { return differsFromResource(FGrayedGlyph, kGrayed); }
bool TBitCheckBox::IsUncheckedGlyphStored() const { return differsFromResource(FUncheckedGlyph, kUnchecked); }

void TBitCheckBox::Toggle()
{
    switch (FState) {
    case vcl::cbUnchecked: SetState(FAllowGrayed ? vcl::cbGrayed : vcl::cbChecked); break;
    case vcl::cbChecked: SetState(vcl::cbUnchecked); break;
    case vcl::cbGrayed: SetState(vcl::cbChecked); break;
    }
}

void TBitCheckBox::Click()
{
    Toggle();
    vcl::TCustomControl::Click();
    if (Showing() && CanFocus())
        SetFocus();
}

void TBitCheckBox::KeyPress(QChar &key)
{
    vcl::TCustomControl::KeyPress(key);
    if (key == QLatin1Char(' '))
        Click();
}

bool TBitCheckBox::DialogChar(QChar ch)
{
    const QChar accel = vcl::detail::acceleratorOf(Caption());
    if (!accel.isNull() && accel.toUpper() == ch.toUpper() && Enabled() && CanFocus()) {
        SetFocus();
        if (Focused())
            Toggle();
        return true;
    }
    return vcl::TCustomControl::DialogChar(ch);
}

void TBitCheckBox::FontChanged()
{
    vcl::TCustomControl::FontChanged();
    Canvas()->SetFont(Font());
    Invalidate();
}

void TBitCheckBox::EnabledChanged()
{
    vcl::TCustomControl::EnabledChanged();
    Invalidate();
}

void TBitCheckBox::TextChanged()
{
    vcl::TCustomControl::TextChanged();
    Invalidate();
}

bool TBitCheckBox::WidgetEvent(QEvent *event)
{
    const bool handled = vcl::TCustomControl::WidgetEvent(event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        Invalidate();
    return handled;
}

void TBitCheckBox::Paint()
{
    vcl::TCanvas *canvas = Canvas();
    const vcl::TRect r = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(vcl::bsSolid);
    canvas->FillRect(r);
    canvas->Brush()->SetStyle(vcl::bsClear);

    const vcl::TBitmap *bitmap = FUncheckedGlyph;
    int count = FUncheckedNumGlyphs;
    if (FState == vcl::cbChecked) {
        bitmap = FCheckedGlyph;
        count = FCheckedNumGlyphs;
    } else if (FState == vcl::cbGrayed) {
        bitmap = FGrayedGlyph;
        count = FGrayedNumGlyphs;
    }
    const int glyphWidth = bitmap->Width() / count;

    // Caption rectangle, clipped to the client area.
    const QString caption = Caption();
    vcl::TRect cr;
    cr.Left = FAlignment == taLeftJustify ? 1 : glyphWidth + 4;
    cr.Right = cr.Left + canvas->TextWidth(caption) + 1;
    if (caption.contains(QLatin1Char('&')))
        cr.Right -= canvas->TextWidth(QStringLiteral("&"));
    const int textHeight = canvas->TextHeight(caption);
    cr.Top = (ClientHeight() - textHeight) / 2 - 2;
    cr.Bottom = cr.Top + textHeight + 3;
    cr.Left = qMax(cr.Left, r.Left);
    cr.Top = qMax(cr.Top, r.Top);
    cr.Right = qMin(cr.Right, r.Right);
    cr.Bottom = qMin(cr.Bottom, r.Bottom);

    const vcl::TColor fontColor = canvas->Font()->Color();
    const unsigned flags = vcl::DT_SINGLELINE | vcl::DT_VCENTER;
    if (Enabled()) {
        vcl::TRect t = cr;
        canvas->DrawText(caption, t, flags);
    } else {
        if (FCtl3D) {
            vcl::TRect shadow = cr;
            shadow.Left += 1;
            shadow.Top += 1;
            shadow.Right += 1;
            shadow.Bottom += 1;
            canvas->Font()->SetColor(vcl::clBtnHighlight);
            canvas->DrawText(caption, shadow, flags);
        }
        canvas->Font()->SetColor(vcl::clGrayText);
        vcl::TRect t = cr;
        canvas->DrawText(caption, t, flags);
    }
    canvas->Font()->SetColor(fontColor);

    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(vcl::bsSolid);
    if (Focused())
        canvas->DrawFocusRect(cr);

    if (bitmap->Empty() || glyphWidth <= 0)
        return;
    const int destLeft = FAlignment == taLeftJustify ? ClientWidth() - glyphWidth : 0;
    const int destTop = (ClientHeight() - bitmap->Height()) / 2;
    const int srcLeft = (!Enabled() && count == 2) ? glyphWidth : 0;
    // The transparent colour gives way to the brush colour.
    QImage part = bitmap->Image().copy(srcLeft, 0, glyphWidth, bitmap->Height()).convertToFormat(QImage::Format_RGB32);
    const QRgb transparent = vcl::ColorToQColor(bitmap->TransparentColor()).rgb();
    const QRgb brush = vcl::ColorToQColor(Color()).rgb();
    for (int y = 0; y < part.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                line[x] = brush;
    }
    canvas->Paint([&](QPainter &p) { p.drawImage(destLeft, destTop, part); });
}

} // namespace BtChkBox
