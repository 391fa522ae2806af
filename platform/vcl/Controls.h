#pragma once
// Control bases: TControl (geometry, Align, font, colour, mouse events),
// TWinControl (child controls, tab order, focus, keys), TGraphicControl and
// TCustomControl (controls that paint themselves on a Canvas).
//
// A control is a component that holds a widget (Handle()). Its Owner frees
// it; its Parent is where it shows. Freeing a windowed control also frees
// the controls placed on it. Positions are in pixels relative to the
// parent's client area.
#include "Canvas.h"
#include "Graphics.h"
#include "Menus.h"
#include "UITypes.h"
#include "qvglobal.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;
class QEvent;

namespace vcl {

class TWinControl;
class TForm;
namespace detail {
class Dispatch;
}

/// What a control does by itself.
enum TControlStyleFlag {
    csAcceptsControls = 0x1, csCaptureMouse = 0x2, csClickEvents = 0x4, csSetCaption = 0x8,
    csOpaque = 0x10, csDoubleClicks = 0x20, csReplicatable = 0x40,
    csPaintWindow = 0x80 ///< a windowed control's PaintWindow is called
};
Q_DECLARE_FLAGS(TControlStyle, TControlStyleFlag)

class QVUTEIS_EXPORT TControl : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(vcl::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(vcl::TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(vcl::TPopupMenu *PopupMenu READ PopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("NeedsApplication", "True")
    Q_CLASSINFO("Idents.Color", "TColor")
    Q_CLASSINFO("Idents.Cursor", "TCursor")
    Q_CLASSINFO("Stored.Color", "IsColorStored")
    Q_CLASSINFO("Stored.Font", "IsFontStored")
    Q_CLASSINFO("Stored.ShowHint", "IsShowHintStored")
    Q_CLASSINFO("Default.Align", "alNone")
    Q_CLASSINFO("Default.Cursor", "crDefault")
    Q_CLASSINFO("Default.Enabled", "True")
    Q_CLASSINFO("Default.ParentColor", "True")
    Q_CLASSINFO("Default.ParentFont", "True")
    Q_CLASSINFO("Default.ParentShowHint", "True")
    Q_CLASSINFO("Default.Visible", "True")
    Q_CLASSINFO("Event.OnClick", "TNotifyEvent")
    Q_CLASSINFO("Event.OnDblClick", "TNotifyEvent")
    Q_CLASSINFO("Event.OnMouseDown", "TMouseEvent")
    Q_CLASSINFO("Event.OnMouseMove", "TMouseMoveEvent")
    Q_CLASSINFO("Event.OnMouseUp", "TMouseEvent")

public:
    ~TControl() override;

    /// The widget that shows the control (tests and layer code).
    QWidget *Handle() const { return m_widget; }
    /// The control whose widget (or an inner widget of it) this is, or null.
    static TControl *FromWidget(const QWidget *widget);

    TWinControl *Parent() const { return m_parent; }
    /// Places the control on `parent` (null takes it off); raises
    /// EInvalidOperation for a parent inside the control itself.
    virtual void SetParent(TWinControl *parent);
    /// The form the control is on (itself for a form), or null.
    TForm *ParentForm() const;

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(int top) { SetBounds(m_left, top, m_width, m_height); }
    void SetWidth(int width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(int height) { SetBounds(m_left, m_top, m_width, height); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(m_left, m_top, m_width, m_height); }
    void SetBoundsRect(const TRect &r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    /// Inside size; a control's frame (an edit's border, a form's caption)
    /// lies outside it.
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    virtual void SetClientSize(int width, int height);
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    TPoint ClientToScreen(const TPoint &p) const;
    TPoint ScreenToClient(const TPoint &p) const;

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    /// Visible, on a parent chain that is visible up to a shown form.
    bool Showing() const;
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);

    /// Text of the control (a label's caption, an edit's text).
    QString Caption() const { return GetText(); }
    void SetCaption(const QString &caption) { SetText(caption); }
    QString Text() const { return GetText(); }
    void SetText(const QString &text);
    QString Hint() const { return m_hint; }
    virtual void SetHint(const QString &hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return m_parentShowHint; }
    void SetParentShowHint(bool parentShowHint);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool parentColor);
    TFont *Font() const { return m_font; }
    void SetFont(const TFont *font) { m_font->Assign(font); }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);
    TPopupMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TPopupMenu *menu);

    TControlStyle ControlStyle() const { return m_controlStyle; }
    void SetControlStyle(TControlStyle style) { m_controlStyle = style; }

    void Invalidate();
    void Repaint();
    void Update();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    /// Fires OnClick.
    virtual void Click();
    virtual void DblClick();

    /// Scales size (and, for children, position) and font by M/D.
    virtual void ScaleBy(int multiplier, int divider);

    Q_INVOKABLE bool IsColorStored() const { return !m_parentColor; }
    Q_INVOKABLE bool IsFontStored() const { return !m_parentFont; }
    Q_INVOKABLE bool IsShowHintStored() const { return !m_parentShowHint; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    classes::TComponent *GetParentComponent() const override;
    void SetParentComponent(classes::TComponent *parent) override;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;
    void Loaded() override;

protected:
    /// Takes `widget` (which the control then owns) as its Handle.
    TControl(classes::TComponent *owner, QWidget *widget);

    virtual QString GetText() const { return m_text; }
    /// Stores the text; controls that show it elsewhere override and call it.
    virtual void SetTextValue(const QString &text);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    /// After a change of size.
    virtual void Resize() {}
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void EnabledChanged() {}
    virtual void TextChanged() { Invalidate(); }
    /// Scales position, size and font (a child of a scaled control).
    virtual void ChangeScale(int multiplier, int divider);
    /// Accelerator character (Alt+letter) reaching the form; true when the
    /// control acted on it.
    virtual bool DialogChar(QChar ch) { return false; }
    /// After the bounds changed (`sized` when the size did).
    virtual void BoundsChanged(bool sized);
    /// The colour used for Color when ParentColor, and the font for ParentFont.
    virtual void ParentChanged();
    /// Brings widget palette and font in line with Color and Font.
    virtual void ApplyAppearance();
    /// Event of the widget, before the widget handles it; true swallows it.
    virtual bool WidgetEvent(QEvent *event);
    /// Moves the widget to the stored geometry.
    virtual void UpdateWidgetGeometry();
    /// Widget that paints the control's background (false = transparent).
    bool Opaque() const { return m_controlStyle.testFlag(csOpaque); }

    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_widget;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;

private:
    friend class TWinControl;
    friend class TForm;
    friend class detail::Dispatch;
    void setParentFontFrom(const TFont *font);
    void setParentColorFrom(TColor color);
    /// Mouse tracking on while OnMouseMove is bound.
    void syncMouseTracking();

    TWinControl *m_parent = nullptr;
    TAlign m_align = alNone;
    bool m_visible = true;
    bool m_enabled = true;
    QString m_text;
    QString m_hint;
    bool m_showHint = false;
    bool m_parentShowHint = true;
    TColor m_color = clBtnFace;
    bool m_parentColor = true;
    TFont *m_font;
    bool m_parentFont = true;
    bool m_settingParentFont = false;
    TCursor m_cursor = crDefault;
    QPointer<TPopupMenu> m_popupMenu;
    TControlStyle m_controlStyle;
    bool m_mousePressed = false;
    bool m_destroyingWidget = false;
};

/// A control with a window of its own: it takes the focus and holds child
/// controls, kept in creation order, with a tab order among the windowed ones.
class QVUTEIS_EXPORT TWinControl : public TControl {
    Q_OBJECT
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_CLASSINFO("Stored.TabOrder", "IsTabOrderStored")
    Q_CLASSINFO("Event.OnEnter", "TNotifyEvent")
    Q_CLASSINFO("Event.OnExit", "TNotifyEvent")
    Q_CLASSINFO("Event.OnKeyDown", "TKeyEvent")
    Q_CLASSINFO("Event.OnKeyPress", "TKeyPressEvent")
    Q_CLASSINFO("Event.OnKeyUp", "TKeyEvent")

public:
    Q_INVOKABLE explicit TWinControl(classes::TComponent *owner = nullptr);
    /// Frees the controls placed on it, then itself.
    ~TWinControl() override;

    int ControlCount() const { return int(m_controls.size()); }
    /// Child control by index (creation order); rtl::EListError out of range.
    TControl *Controls(int index) const;
    /// The widget child controls are placed in.
    virtual QWidget *ClientWidget() const { return m_widget; }

    /// Lays the aligned child controls out again.
    void Realign();

    /// Position among the parent's windowed controls for Tab (-1 off a parent).
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop);
    Q_INVOKABLE bool IsTabOrderStored() const { return m_parent != nullptr; }
    /// Windowed controls in Tab order, nested ones after their container.
    QList<TWinControl *> TabOrderList() const;
    /// The control after (or before) `current` in Tab order that can take
    /// the focus; wraps around; null when there is none.
    TWinControl *FindNextControl(TWinControl *current, bool goForward, bool checkTabStop, bool checkParent) const;
    /// Moves the focus to the next control in Tab order; without
    /// checkTabStop it stays among this control's own children (arrow keys).
    void SelectNext(TWinControl *current, bool goForward, bool checkTabStop);

    /// The control takes keyboard focus as a rule (edits, buttons).
    bool Focusable() const { return m_focusable; }
    /// Visible and enabled up to its form, and able to take the focus.
    virtual bool CanFocus() const;
    /// Has the keyboard focus.
    bool Focused() const;
    /// Gives the control the focus (EInvalidOperation when it cannot take it).
    /// Called while another control is leaving, it takes effect once that is done.
    void SetFocus();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    void ScaleBy(int multiplier, int divider) override;
    QList<classes::TComponent *> GetChildren() const override;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;
    void Loaded() override;

protected:
    TWinControl(classes::TComponent *owner, QWidget *widget, bool focusable);

    /// Area that aligned children fill; a panel leaves out its bevels.
    virtual void AdjustClientRect(TRect &rect) const;
    virtual void AlignControls(TRect &rect);
    /// OnEnter / OnExit, when the focus moves into or out of the control
    /// within its form.
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(word &key, TShiftState shift);
    virtual void KeyUp(word &key, TShiftState shift);
    virtual void KeyPress(QChar &key);
    /// Whether the control handles the key itself (Enter in a memo, arrows
    /// in an edit); otherwise the form uses it (Tab moves, Enter presses the
    /// default button, Esc the cancel button).
    virtual bool WantsKey(word key, TShiftState shift) const;
    /// Whether typed characters are the control's (else a plain letter works
    /// as an accelerator of the form).
    virtual bool WantsChars() const { return true; }
    /// Enter (the focused button) or Esc (the cancel button) reaching the
    /// form; true when the control acted on it. Default: asks the children.
    virtual bool DialogKey(word key, TShiftState shift);
    /// Asks the children.
    bool DialogChar(QChar ch) override;
    void ChangeScale(int multiplier, int divider) override;
    void BoundsChanged(bool sized) override;
    bool WidgetEvent(QEvent *event) override;
    void ParentChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    void SetFocusable(bool focusable);
    /// Painting of a windowed control with csPaintWindow in its style, in
    /// place of its standard look when it returns true (a date edit that
    /// shows its own text while not focused). The canvas is valid only
    /// during the call.
    virtual bool PaintWindow(TCanvas *canvas) { return false; }

private:
    friend class TControl;
    friend class TForm;
    friend class detail::Dispatch;
    void insertControl(TControl *control);
    void removeControl(TControl *control);
    void collectTabOrder(QList<TWinControl *> &list) const;

    QList<TControl *> m_controls;
    QList<TWinControl *> m_tabList;
    std::unique_ptr<TCanvas> m_windowCanvas;
    bool m_tabStop = false;
    bool m_focusable = false;
    bool m_aligning = false;
    int m_pendingTabOrder = -1;
};

/// A control without a window of its own that paints itself (labels,
/// speed buttons, images).
class QVUTEIS_EXPORT TGraphicControl : public TControl {
    Q_OBJECT
    Q_CLASSINFO("Event.OnPaint", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TGraphicControl(classes::TComponent *owner = nullptr);
    ~TGraphicControl() override;
    /// Drawing surface, valid while Paint runs.
    TCanvas *Canvas() const { return m_canvas.get(); }
    TNotifyEvent OnPaint;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;

protected:
    /// Draws the control on Canvas; the default fires OnPaint.
    virtual void Paint();
    bool WidgetEvent(QEvent *event) override;

private:
    std::unique_ptr<TCanvas> m_canvas;
};

/// A windowed control that paints itself on a Canvas.
class QVUTEIS_EXPORT TCustomControl : public TWinControl {
    Q_OBJECT
    Q_CLASSINFO("Event.OnPaint", "TNotifyEvent")

public:
    Q_INVOKABLE explicit TCustomControl(classes::TComponent *owner = nullptr);
    ~TCustomControl() override;
    TCanvas *Canvas() const { return m_canvas.get(); }
    TNotifyEvent OnPaint;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;

protected:
    TCustomControl(classes::TComponent *owner, bool focusable);
    virtual void Paint();
    bool WidgetEvent(QEvent *event) override;

private:
    std::unique_ptr<TCanvas> m_canvas;
};

/// The part of a hint before "|" (shown over the control) and after it
/// (Application's Hint, for a status line).
QVUTEIS_EXPORT QString GetShortHint(const QString &hint);
QVUTEIS_EXPORT QString GetLongHint(const QString &hint);

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TControlStyle)
