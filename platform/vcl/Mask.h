#pragma once
// The masked edit: a one-line edit whose input follows an edit mask (see
// EditMask.h for the mask language).
//
// While a mask is set the edit works in overwrite mode over the mask's
// positions: typed characters fill input positions, the caret skips
// literals, Backspace and Delete blank positions, and a paste types its
// characters in turn. Enter is left to the form whatever the entry holds;
// Esc restores the text the edit had when it was entered (when changed).
// Leaving the edit with a changed entry that misses a required position
// raises EDBEditError and keeps the focus in the edit.
#include "EditMask.h"
#include "StdCtrls.h"
#include "qvglobal.h"

namespace vcl {

class QVUTEIS_EXPORT TCustomMaskEdit : public TCustomEdit {
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(QString EditText READ EditText WRITE SetEditText STORED false)
    Q_CLASSINFO("Default.EditMask", "")

public:
    Q_INVOKABLE explicit TCustomMaskEdit(classes::TComponent *owner = nullptr);
    ~TCustomMaskEdit() override;

    QString EditMask() const { return m_engine.Mask(); }
    /// Sets the mask, keeping the Text; an empty mask makes a plain edit.
    void SetEditMask(const QString &mask);
    /// The text as shown: literals and blank characters included.
    QString EditText() const;
    void SetEditText(const QString &text);
    bool IsMasked() const { return m_engine.IsMasked(); }
    const TEditMaskEngine &MaskEngine() const { return m_engine; }

    /// Raises EDBEditError (through ValidateError) when the entry was
    /// changed and misses a required position; the caret goes there.
    virtual void ValidateEdit();
    /// Moves a caret resting on a literal to the next input position.
    void CheckCursor();
    /// Restores the text the edit had when it was entered or last set.
    void Reset();

    /// The formatting rectangle: where the text is laid out, in client
    /// coordinates.
    TRect GetTextRect() const;
    void SetTextRect(const TRect &rect);
    /// Left and right margins inside the formatting rectangle.
    int LeftMargin() const;
    int RightMargin() const;
    void SetMargins(int left, int right);

protected:
    TCustomMaskEdit(classes::TComponent *owner, QLineEdit *widget);
    /// Beeps and raises EDBEditError.
    virtual void ValidateError();
    QString GetText() const override;
    void SetTextValue(const QString &text) override;
    void KeyDown(word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    bool WantsKey(word key, TShiftState shift) const override;
    void DoEnter() override;
    void DoExit() override;
    void BoundsChanged(bool sized) override;
    bool WidgetEvent(QEvent *event) override;

private:
    void init();
    /// Copies the engine's text and caret to the line edit.
    void pushToWidget(bool userEdit);
    /// Takes the line edit's caret and selection into the engine.
    void pullSelection();
    TEditMaskEngine m_engine;
    QString m_enterEditText;
    bool m_pushing = false;
    TRect m_textRect;
    bool m_hasTextRect = false;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    void applyMargins();
};

/// The masked edit as placed on forms.
class QVUTEIS_EXPORT TMaskEdit : public TCustomMaskEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMaskEdit(classes::TComponent *owner = nullptr);
};

/// The default beep of the visual layer (none on the offscreen platform).
QVUTEIS_EXPORT void MessageBeep();

} // namespace vcl
