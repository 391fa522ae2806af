#pragma once
// qExEdit: a one-line edit with a small push button embedded at its right
// edge, inside the border.
#include "Buttons.h"
#include "Mask.h"
#include "qvglobal.h"

#include <memory>

namespace qExEdit {

/// The embedded button: a speed button that draws a raised frame of its own
/// while it is up.
class QVUTEIS_EXPORT TqExEditBtn : public vcl::TSpeedButton {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TqExEditBtn(classes::TComponent *owner = nullptr);

protected:
    void Paint() override;
};

/// An edit with a button at its right edge; a click on the button fires
/// OnBtnClick with the edit as sender. The text ends before the button. The
/// edit sets no mask of its own; descendants do.
class QVUTEIS_EXPORT TqExEdit : public vcl::TCustomMaskEdit {
    Q_OBJECT
    Q_PROPERTY(bool EnabledBtn READ GetEnabledBtn WRITE SetEnabledBtn)
    Q_PROPERTY(vcl::TBitmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(QString HintBtn READ HintBtn WRITE SetHintBtn)
    Q_CLASSINFO("Stored.Glyph", "IsGlyphStored")
    Q_CLASSINFO("Stored.EditMask", "IsEditMaskStored")
    Q_CLASSINFO("Event.OnBtnClick", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TqExEdit(classes::TComponent *owner = nullptr);
    ~TqExEdit() override;

    bool GetEnabledBtn() const;
    /// Enables or disables the button only; the edit keeps its Enabled.
    void SetEnabledBtn(bool enabled);
    vcl::TBitmap *Glyph() const { return FGlyph.get(); }
    /// Copies the bitmap; null loads the default picture again.
    void SetGlyph(const vcl::TBitmap *glyph);
    QString HintBtn() const { return FHintBtn; }
    void SetHintBtn(const QString &hint);
    /// The glyph differs from the default picture.
    Q_INVOKABLE bool IsGlyphStored() const;
    /// The mask is the descendant's own business, never written.
    Q_INVOKABLE bool IsEditMaskStored() const { return false; }

    TqExEditBtn *Button() const { return FButton; }
    vcl::TWinControl *ButtonBack() const { return FWinBack; }

    vcl::TNotifyEvent OnBtnClick;

protected:
    /// Package bitmap that the button shows by default.
    virtual QString DefaultGlyphName() const { return QStringLiteral("DOTS"); }
    /// Loads the default picture into the glyph (the button follows).
    void LoadDefaultGlyph();
    /// Narrows the formatting rectangle to end before the button.
    void SetClientRect();
    /// A square button as tall as the client area at the right end.
    void SetButtonSize();
    void BoundsChanged(bool sized) override;
    void FontChanged() override;
    void EnabledChanged() override;

private:
    /// The button works while EnabledBtn is on and the edit is enabled.
    void syncButtonEnabled();
    bool m_enabledBtn = true;
    void CreateButton();
    void ChangeGlyph();
    void BtnClick(classes::TComponent *sender);

    TqExEditBtn *FButton = nullptr;
    std::unique_ptr<vcl::TBitmap> FGlyph;
    QString FHintBtn;
    vcl::TWinControl *FWinBack = nullptr;
    QByteArray m_defaultGlyph;
};

} // namespace qExEdit
