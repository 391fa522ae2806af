#pragma once
// Standard controls: labels, static text, edits, push buttons, check boxes
// and radio buttons.
#include "Controls.h"
#include "qvglobal.h"

#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAbstractButton;

namespace vcl {

/// A text drawn on its parent. AutoSize fits the size to the caption (the
/// width stays with WordWrap); "&" marks the accelerator that focuses
/// FocusControl.
class QVUTEIS_EXPORT TLabel : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(vcl::TWinControl *FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(vcl::TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_CLASSINFO("Default.Alignment", "taLeftJustify")
    Q_CLASSINFO("Default.AutoSize", "True")
    Q_CLASSINFO("Default.Layout", "tlTop")
    Q_CLASSINFO("Default.ShowAccelChar", "True")
    Q_CLASSINFO("Default.Transparent", "False")
    Q_CLASSINFO("Default.WordWrap", "False")

public:
    Q_INVOKABLE explicit TLabel(classes::TComponent *owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    TWinControl *FocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl *control) { m_focusControl = control; }
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout layout);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool show);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);

    /// Lines as drawn (after word wrap).
    QStringList Lines() const;
    void Loaded() override;

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    bool DialogChar(QChar ch) override;
    void AdjustBounds();

private:
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
    QPointer<TWinControl> m_focusControl;
    TTextLayout m_layout = tlTop;
    bool m_showAccelChar = true;
    bool m_transparent = false;
    bool m_wordWrap = false;
};

/// A text in a window of its own, with an optional border.
class QVUTEIS_EXPORT TStaticText : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(vcl::TStaticBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(vcl::TWinControl *FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_CLASSINFO("Default.Alignment", "taLeftJustify")
    Q_CLASSINFO("Default.AutoSize", "True")
    Q_CLASSINFO("Default.BorderStyle", "sbsNone")
    Q_CLASSINFO("Default.ShowAccelChar", "True")

public:
    Q_INVOKABLE explicit TStaticText(classes::TComponent *owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    TStaticBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TStaticBorderStyle style);
    TWinControl *FocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl *control) { m_focusControl = control; }
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool show);
    void Loaded() override;

protected:
    void TextChanged() override;
    void FontChanged() override;
    bool DialogChar(QChar ch) override;
    bool WidgetEvent(QEvent *event) override;
    bool WantsChars() const override { return false; }
    void AdjustBounds();

private:
    int borderWidth() const;
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
    TStaticBorderStyle m_borderStyle = sbsNone;
    QPointer<TWinControl> m_focusControl;
    bool m_showAccelChar = true;
};

/// Base of the one-line edits: text, selection, limits and case.
class QVUTEIS_EXPORT TCustomEdit : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(vcl::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(vcl::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QChar PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength STORED false)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart STORED false)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_CLASSINFO("Default.AutoSelect", "True")
    Q_CLASSINFO("Default.AutoSize", "True")
    Q_CLASSINFO("Default.BorderStyle", "bsSingle")
    Q_CLASSINFO("Default.CharCase", "ecNormal")
    Q_CLASSINFO("Default.MaxLength", "0")
    Q_CLASSINFO("Default.Color", "clWindow")
    Q_CLASSINFO("Default.ParentColor", "False")
    Q_CLASSINFO("Default.ReadOnly", "False")
    Q_CLASSINFO("Stored.PasswordChar", "IsPasswordCharStored")
    Q_CLASSINFO("Event.OnChange", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TCustomEdit(classes::TComponent *owner = nullptr);

    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool autoSelect) { m_autoSelect = autoSelect; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase);
    /// Longest text the user may type (0: no limit).
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    /// Character shown for each typed one (null: the text itself).
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar ch);
    Q_INVOKABLE bool IsPasswordCharStored() const { return !m_passwordChar.isNull(); }
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool Modified() const;
    void SetModified(bool modified);

    /// Selection, counted from 0; with nothing selected SelStart is the caret.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    void SetSelText(const QString &text);
    void SelectAll();
    void ClearSelection();
    /// Room kept free around the text inside the border (an embedded button
    /// at the right edge, for instance).
    void SetTextMargins(int left, int top, int right, int bottom);
    TRect TextMargins() const;
    void Clear() { SetText(QString()); }

    TNotifyEvent OnChange;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void Loaded() override;

    QLineEdit *LineEdit() const;

protected:
    /// Takes `widget` as the edit's line edit.
    TCustomEdit(classes::TComponent *owner, QLineEdit *widget);
    /// After every change of the text; fires OnChange.
    virtual void Change();
    QString GetText() const override;
    void SetTextValue(const QString &text) override;
    void TextChanged() override {}
    void DoEnter() override;
    bool WantsKey(word key, TShiftState shift) const override;
    bool WidgetEvent(QEvent *event) override;
    void ApplyAppearance() override;
    void FontChanged() override;
    void AdjustHeight();

private:
    QString convertCase(const QString &text) const;
    bool m_autoSelect = true;
    bool m_autoSize = true;
    TFormBorderStyle m_borderStyle = bsSingle;
    TEditCharCase m_charCase = ecNormal;
    int m_maxLength = 0;
    QChar m_passwordChar;
    bool m_mouseFocus = false;
    bool m_settingText = false;
};

/// A one-line edit with a sunken border.
class QVUTEIS_EXPORT TEdit : public TCustomEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TEdit(classes::TComponent *owner = nullptr);
};

/// A multi-line edit. Lines are its text, a line break between each two.
class QVUTEIS_EXPORT TMemo : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(vcl::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_CLASSINFO("Default.Color", "clWindow")
    Q_CLASSINFO("Default.ParentColor", "False")
    Q_CLASSINFO("Default.ReadOnly", "False")
    Q_CLASSINFO("Default.ScrollBars", "ssNone")
    Q_CLASSINFO("Default.WantReturns", "True")
    Q_CLASSINFO("Default.WantTabs", "False")
    Q_CLASSINFO("Default.WordWrap", "True")
    Q_CLASSINFO("Event.OnChange", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TMemo(classes::TComponent *owner = nullptr);

    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    /// Appends a line.
    void Add(const QString &line);
    void Clear();
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle style);
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool want) { m_wantReturns = want; }
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool want);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);
    /// The lines as the memo breaks them at its width with WordWrap (a
    /// word wider than the width stays whole), each explicit line at least
    /// one.
    QStringList WrappedLines() const;

    TNotifyEvent OnChange;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;

protected:
    QString GetText() const override;
    void SetTextValue(const QString &text) override;
    void TextChanged() override {}
    bool WantsKey(word key, TShiftState shift) const override;
    void ApplyAppearance() override;

private:
    QPlainTextEdit *editor() const;
    TScrollStyle m_scrollBars = ssNone;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
    bool m_wordWrap = true;
};

/// A push button. Clicking it sets its form's ModalResult to the button's
/// (ending a modal form when not 0), then fires OnClick. Enter presses the
/// focused button, else the Default one; Esc presses the Cancel one.
class QVUTEIS_EXPORT TButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_CLASSINFO("Default.Cancel", "False")
    Q_CLASSINFO("Default.Default", "False")
    Q_CLASSINFO("Default.ModalResult", "0")

public:
    Q_INVOKABLE explicit TButton(classes::TComponent *owner = nullptr);

    bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel);
    bool Default() const { return m_default; }
    void SetDefault(bool isDefault);
    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult result);

    void Click() override;

protected:
    TButton(classes::TComponent *owner, QPushButton *widget);
    QPushButton *PushButton() const;
    void SetTextValue(const QString &text) override;
    bool DialogKey(word key, TShiftState shift) override;
    bool DialogChar(QChar ch) override;
    bool WantsChars() const override { return false; }
    bool WidgetEvent(QEvent *event) override;
    /// Whether Enter would press this button now (focused, or the default
    /// one while no button has the focus).
    bool IsActiveButton() const;

    /// Properties read from a form description in the current read.
    enum { ReadCaption = 1, ReadDefault = 2, ReadCancel = 4, ReadModalResult = 8 };
    int m_readWhileLoading = 0;

private:
    /// Alt+letter: the focus first, then the click.
    void pressByAccelerator();
    bool m_cancel = false;
    bool m_default = false;
    TModalResult m_modalResult = mrNone;
};

/// A check box; changing its state (by the user or in code) fires OnClick.
class QVUTEIS_EXPORT TCheckBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked STORED false)
    Q_PROPERTY(vcl::TCheckBoxState State READ State WRITE SetState)
    Q_CLASSINFO("Default.Alignment", "taRightJustify")
    Q_CLASSINFO("Default.AllowGrayed", "False")
    Q_CLASSINFO("Default.State", "cbUnchecked")

public:
    Q_INVOKABLE explicit TCheckBox(classes::TComponent *owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool allow);
    bool Checked() const { return m_state == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return m_state; }
    void SetState(TCheckBoxState state);
    /// Next state as a click gives it.
    void Toggle();

protected:
    void SetTextValue(const QString &text) override;
    bool DialogChar(QChar ch) override;
    bool WantsChars() const override { return false; }
    bool WidgetEvent(QEvent *event) override;

private:
    void syncWidget();
    TAlignment m_alignment = taRightJustify;
    bool m_allowGrayed = false;
    TCheckBoxState m_state = cbUnchecked;
    bool m_syncing = false;
};

/// A radio button; checking one unchecks the others on the same parent.
class QVUTEIS_EXPORT TRadioButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_CLASSINFO("Default.Alignment", "taRightJustify")
    Q_CLASSINFO("Default.Checked", "False")

public:
    Q_INVOKABLE explicit TRadioButton(classes::TComponent *owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

protected:
    void SetTextValue(const QString &text) override;
    bool DialogChar(QChar ch) override;
    bool WantsChars() const override { return false; }
    bool WidgetEvent(QEvent *event) override;

private:
    TAlignment m_alignment = taRightJustify;
    bool m_checked = false;
    bool m_syncing = false;
};

} // namespace vcl
