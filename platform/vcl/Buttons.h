#pragma once
// Bitmap buttons (TBitBtn) and speed buttons (TSpeedButton).
//
// A glyph may hold NumGlyphs images side by side: up, disabled, down and
// held down; a missing disabled image is made by embossing the up image.
// Its transparent colour is its bottom-left pixel. Layout puts the glyph
// left, right, above or below the caption; Margin is the distance from the
// edge to the glyph (-1 centres glyph and caption), Spacing the distance
// between glyph and caption (negative values bring them closer; -1 spreads
// them evenly).
#include "Bitmap.h"
#include "StdCtrls.h"
#include "qvglobal.h"

#include <memory>

namespace vcl {

/// A push button with a glyph. A Kind other than bkCustom gives the
/// platform's caption, glyph, Default/Cancel flag and modal result:
///
///  Kind      Caption    ModalResult  Default/Cancel
///  bkOK      "OK"       1            Default
///  bkCancel  "Cancel"   2            Cancel
///  bkHelp    "&Help"    0
///  bkYes     "&Yes"     6            Default
///  bkNo      "&No"      7            Cancel
///  bkClose   "&Close"   0            (closes its form instead of OnClick)
///  bkAbort   "Abort"    3
///  bkRetry   "&Retry"   4
///  bkIgnore  "&Ignore"  5
///  bkAll     "&All"     8
///
/// Read from a form description, a caption, flag or modal result stored
/// with the button keeps its value whatever the Kind. Changing the glyph,
/// the flags or the modal result away from the kind's makes Kind read
/// bkCustom; only custom buttons store their glyph.
class QVUTEIS_EXPORT TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(vcl::TBitmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(vcl::TBitBtnKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(vcl::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_CLASSINFO("Stored.Caption", "IsCustomCaption")
    Q_CLASSINFO("Stored.Glyph", "IsCustom")
    Q_CLASSINFO("Stored.ModalResult", "IsCustomModalResult")
    Q_CLASSINFO("Stored.Default", "IsCustomDefault")
    Q_CLASSINFO("Stored.Cancel", "IsCustomCancel")
    Q_CLASSINFO("Default.Kind", "bkCustom")
    Q_CLASSINFO("Default.Layout", "blGlyphLeft")
    Q_CLASSINFO("Default.Margin", "-1")
    Q_CLASSINFO("Default.NumGlyphs", "1")
    Q_CLASSINFO("Default.Spacing", "4")
    Q_CLASSINFO("Default.WordWrap", "False")

public:
    Q_INVOKABLE explicit TBitBtn(classes::TComponent *owner = nullptr);
    ~TBitBtn() override;

    TBitmap *Glyph() const { return m_glyph.get(); }
    /// Copies the bitmap (null clears the glyph).
    void SetGlyph(const TBitmap *glyph);
    TBitBtnKind Kind() const;
    void SetKind(TBitBtnKind kind);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return m_margin; }
    void SetMargin(int margin);
    /// Images in the glyph, 1 to 4.
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);

    Q_INVOKABLE bool IsCustom() const { return Kind() == bkCustom; }
    Q_INVOKABLE bool IsCustomCaption() const;
    Q_INVOKABLE bool IsCustomModalResult() const;
    Q_INVOKABLE bool IsCustomDefault() const;
    Q_INVOKABLE bool IsCustomCancel() const;

    /// Caption and modal result of a kind.
    static QString KindCaption(TBitBtnKind kind);
    static TModalResult KindModalResult(TBitBtnKind kind);
    /// The platform's glyph of a kind (empty for bkCustom).
    static void LoadKindGlyph(TBitBtnKind kind, TBitmap *bitmap);

    void Click() override;
    void Loaded() override;

protected:
    bool WidgetEvent(QEvent *event) override;
    void SetTextValue(const QString &text) override;

private:
    std::unique_ptr<TBitmap> m_glyph;
    TBitBtnKind m_kind = bkCustom;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_numGlyphs = 1;
    int m_spacing = 4;
    bool m_wordWrap = false;
    bool m_glyphModified = false;
    bool m_settingKind = false;
    bool m_captionRead = false;
};

/// A flat or raised button without a window of its own, for tool bars;
/// with a GroupIndex it stays down, one of its group at a time.
class QVUTEIS_EXPORT TSpeedButton : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(vcl::TBitmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(vcl::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_CLASSINFO("Default.AllowAllUp", "False")
    Q_CLASSINFO("Default.Down", "False")
    Q_CLASSINFO("Default.Flat", "False")
    Q_CLASSINFO("Default.GroupIndex", "0")
    Q_CLASSINFO("Default.Layout", "blGlyphLeft")
    Q_CLASSINFO("Default.Margin", "-1")
    Q_CLASSINFO("Default.NumGlyphs", "1")
    Q_CLASSINFO("Default.Spacing", "4")

public:
    Q_INVOKABLE explicit TSpeedButton(classes::TComponent *owner = nullptr);
    ~TSpeedButton() override;

    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow) { m_allowAllUp = allow; }
    bool Down() const { return m_down; }
    /// Without a GroupIndex a button never stays down; the last down button
    /// of a group stays down unless AllowAllUp.
    void SetDown(bool down);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    TBitmap *Glyph() const { return m_glyph.get(); }
    void SetGlyph(const TBitmap *glyph);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return m_margin; }
    void SetMargin(int margin);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    /// Up, disabled, down (pressed) or exclusive (held down in a group).
    TButtonState State() const;
    /// True while the mouse is over the button.
    bool MouseInControl() const { return m_mouseIn; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void TextChanged() override { Invalidate(); }

private:
    std::unique_ptr<TBitmap> m_glyph;
    bool m_allowAllUp = false;
    bool m_down = false;
    bool m_flat = false;
    int m_groupIndex = 0;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_numGlyphs = 1;
    int m_spacing = 4;
    bool m_dragging = false;
    bool m_pressedInside = false;
    bool m_mouseIn = false;
};

} // namespace vcl
