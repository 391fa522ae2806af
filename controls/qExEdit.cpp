/*
 * Builds an edit whose right end holds a square speed button sitting on a child window, with the
 * text rectangle narrowed to stop before it. The constructor creates the button and glyph, then
 * sizes the button before the text rectangle, because the rectangle is computed from the button's
 * width. Size and font changes repeat that pair in the same order. The edit owns the glyph bitmap,
 * which pushes itself into the button through its OnChange handler. The default picture's bytes
 * are kept to decide whether the glyph must be stored. Button clicks reach OnBtnClick with the
 * edit as sender.
 */
#include "qExEdit.h"

#include "ClassRegistry.h"
#include "Units.h"

namespace qExEdit {

namespace {

// The result is kept in a constant so that the registration call runs during this file's static
// initialization.
const bool registered = classes::RegisterUnitClasses<TqExEditBtn, TqExEdit>("qExEdit");

qvuteis::UnitRegistration g_unit("qExEdit", qvuteis::rankControls);

} // namespace

// --- TqExEditBtn -------------------------------------------------------------

TqExEditBtn::TqExEditBtn(classes::TComponent *owner) : vcl::TSpeedButton(owner) {}

void TqExEditBtn::Paint()
{
    vcl::TSpeedButton::Paint();
    // The extra frames are drawn only in the up state; in every other state the base painting
    // stands alone.
    if (State() != vcl::bsUp)
        return;
    vcl::TRect r = ClientRect();
    // This draws two one-pixel frames, the outer one in face and window-frame colours and the
    // inner one in highlight and shadow, to give the raised look.
    vcl::Frame3D(Canvas(), r, vcl::clBtnFace, vcl::clWindowFrame, 1);
    vcl::Frame3D(Canvas(), r, vcl::clBtnHighlight, vcl::clBtnShadow, 1);
}

// --- TqExEdit ----------------------------------------------------------------

TqExEdit::TqExEdit(classes::TComponent *owner) : vcl::TCustomMaskEdit(owner)
{
    PublishEvent("OnBtnClick", &OnBtnClick);
    // CreateButton must come first: SetButtonSize and SetClientRect return early while FButton is
    // null.
    CreateButton();
    SetButtonSize();
    SetClientRect();
}

TqExEdit::~TqExEdit()
{
    FGlyph.reset();
    delete FButton;
    // With FButton null, the methods that guard on it return early if they run again later in
    // teardown.
    FButton = nullptr;
}

void TqExEdit::CreateButton()
{
    // The button is parented to this back window, so its bounds are relative to FWinBack, and
    // SetButtonSize places both.
    FWinBack = new vcl::TWinControl(this);
    FWinBack->SetParent(this);
    FButton = new TqExEditBtn(this);
    FButton->SetParent(FWinBack);
    // The click goes through BtnClick so that OnBtnClick sees the edit, not the button, as sender.
    FButton->OnClick = [this](classes::TComponent *sender) { BtnClick(sender); };
    FGlyph = std::make_unique<vcl::TBitmap>();
    // The handler is hooked before LoadDefaultGlyph, so the default picture already reaches the
    // button through ChangeGlyph.
    FGlyph->OnChange = [this] { ChangeGlyph(); };
    LoadDefaultGlyph();
}

void TqExEdit::LoadDefaultGlyph()
{
    // A missing picture leaves the button without one.
    if (!FGlyph->LoadFromResourceName(DefaultGlyphName()))
        FGlyph->Clear();
    m_defaultGlyph = FGlyph->Empty() ? QByteArray() : FGlyph->SaveToBytes();
}

bool TqExEdit::IsGlyphStored() const
{
    // An empty glyph is stored only when the default is not empty, meaning it was cleared on
    // purpose. Otherwise the bytes are compared, so an unchanged default picture gives false.
    return FGlyph->Empty() ? !m_defaultGlyph.isEmpty() : FGlyph->SaveToBytes() != m_defaultGlyph;
}

void TqExEdit::ChangeGlyph()
{
    if (!FButton)
        return;
    FButton->SetGlyph(FGlyph.get());
    int n = 1;
    // This treats the bitmap as equal square frames side by side. A 64x16 bitmap gives 4; an 80x16
    // bitmap gives 5, which falls back to 1; a 20x16 bitmap is no multiple and stays 1.
    if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
        n = FGlyph->Width() / FGlyph->Height();
        if (n > 4)
            n = 1;
    }
    // A zero-width bitmap gives n = 0 here, which qMax raises to 1.
    FButton->SetNumGlyphs(qMax(1, n));
}

void TqExEdit::SetGlyph(const vcl::TBitmap *glyph)
{
    if (glyph)
        FGlyph->Assign(glyph);
    else
        LoadDefaultGlyph();
}

bool TqExEdit::GetEnabledBtn() const { return FButton && m_enabledBtn; }

void TqExEdit::SetEnabledBtn(bool enabled)
{
    m_enabledBtn = enabled;
    syncButtonEnabled();
}

void TqExEdit::syncButtonEnabled()
{
    if (FButton)
        FButton->SetEnabled(m_enabledBtn && Enabled());
}

void TqExEdit::EnabledChanged()
{
    // The base class runs first so that Enabled() already reports the new value.
    vcl::TCustomMaskEdit::EnabledChanged();
    syncButtonEnabled();
}

void TqExEdit::SetHintBtn(const QString &hint)
{
    if (hint == FHintBtn)
        return;
    FHintBtn = hint;
    if (FButton)
        FButton->SetHint(hint);
}

void TqExEdit::BtnClick(classes::TComponent *)
{
    if (OnBtnClick)
        OnBtnClick(this);
}

void TqExEdit::SetClientRect()
{
    if (!FButton)
        return;
    vcl::TRect r = GetTextRect();
    r.Left = 0;
    r.Top = 0;
    // The text stops 2 pixels before the button: with a client width of 96 and a button width of
    // 17, Right is 77.
    r.Right = ClientWidth() - FButton->Width() - 2;
    r.Bottom = ClientHeight() + 1;
    SetTextRect(r);
}

void TqExEdit::SetButtonSize()
{
    if (!FButton || !FWinBack)
        return;
    // Child positions count from the outer edge here, client positions
    // from inside the border.
    const int border = BorderStyle() == vcl::bsNone ? 0 : 2;
    const int h = ClientHeight();
    // With Width 100, a border and ClientHeight 17, the back window goes to x = 100 - 17 - 4 + 2 =
    // 81, y = 2, at a size of 17x17.
    FWinBack->SetBounds(Width() - h - 4 + border, border, h, h);
    FButton->SetBounds(0, 0, h, h);
}

void TqExEdit::BoundsChanged(bool sized)
{
    vcl::TCustomMaskEdit::BoundsChanged(sized);
    if (sized) {
        // The button first, so that the text area uses its new width.
        SetButtonSize();
        SetClientRect();
    }
}

void TqExEdit::FontChanged()
{
    vcl::TCustomMaskEdit::FontChanged();
    // Same order as in BoundsChanged: the button first, then the text area.
    SetButtonSize();
    SetClientRect();
}

} // namespace qExEdit
