#pragma once
// Forms, the application object and the screen.
//
// A form is a top-level window with its own modal loop. ShowModal returns
// the ModalResult that ended it: a non-zero ModalResult set while the loop
// runs ends it, the window's close command gives mrCancel (2). Enter presses
// the focused button, else the Default one; Esc the Cancel one; Tab and the
// arrows move the focus in Tab order.
//
// Outer size and client size differ by fixed classic frame metrics (see
// FrameWidth/FrameHeight): a caption of 19 pixels; borders of 4 pixels
// (sizeable) or 3 (fixed); a menu bar of 20 pixels.
//
// A form class built in code creates its controls in its constructor and
// ends it with AfterConstruction(), which fires OnCreate once:
//
//   class TfrmExemplo : public vcl::TForm {
//       Q_OBJECT
//   public:
//       Q_INVOKABLE explicit TfrmExemplo(classes::TComponent *owner = nullptr) : TForm(owner) {
//           edtNome = new vcl::TEdit(this);
//           edtNome->SetParent(this);
//           edtNome->SetBounds(8, 8, 121, 21);
//           AfterConstruction();
//       }
//       vcl::TEdit *edtNome;
//   };
#include "Controls.h"
#include "UITypes.h"
#include "qvglobal.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <new>

class QEventLoop;
class QMenuBar;

namespace vcl {

class TMainMenu;
class TApplication;
class TScreen;

class QVUTEIS_EXPORT TForm : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(vcl::TWinControl *ActiveControl READ ActiveControl WRITE SetActiveControl)
    Q_PROPERTY(vcl::TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_PROPERTY(vcl::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(vcl::TFormStyle FormStyle READ FormStyle WRITE SetFormStyle)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
    Q_PROPERTY(vcl::TMainMenu *Menu READ Menu WRITE SetMenu)
    Q_PROPERTY(vcl::TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(vcl::TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_CLASSINFO("Stored.Width", "NeverStored")
    Q_CLASSINFO("Stored.Height", "NeverStored")
    Q_CLASSINFO("Stored.Align", "NeverStored")
    Q_CLASSINFO("Stored.ParentColor", "NeverStored")
    Q_CLASSINFO("Stored.ParentFont", "NeverStored")
    Q_CLASSINFO("Stored.TabStop", "NeverStored")
    Q_CLASSINFO("Stored.Visible", "NeverStored")
    Q_CLASSINFO("Default.BorderIcons", "[biSystemMenu, biMinimize, biMaximize]")
    Q_CLASSINFO("Default.BorderStyle", "bsSizeable")
    Q_CLASSINFO("Default.Color", "clBtnFace")
    Q_CLASSINFO("Default.FormStyle", "fsNormal")
    Q_CLASSINFO("Default.KeyPreview", "False")
    Q_CLASSINFO("Default.Position", "poDesigned")
    Q_CLASSINFO("Default.WindowState", "wsNormal")
    Q_CLASSINFO("Event.OnActivate", "TNotifyEvent")
    Q_CLASSINFO("Event.OnClose", "TCloseEvent")
    Q_CLASSINFO("Event.OnCloseQuery", "TCloseQueryEvent")
    Q_CLASSINFO("Event.OnCreate", "TNotifyEvent")
    Q_CLASSINFO("Event.OnDeactivate", "TNotifyEvent")
    Q_CLASSINFO("Event.OnDestroy", "TNotifyEvent")
    Q_CLASSINFO("Event.OnHide", "TNotifyEvent")
    Q_CLASSINFO("Event.OnPaint", "TNotifyEvent")
    Q_CLASSINFO("Event.OnResize", "TNotifyEvent")
    Q_CLASSINFO("Event.OnShow", "TNotifyEvent")

public:
    static constexpr int CaptionHeight = 19;
    static constexpr int ToolCaptionHeight = 16;
    static constexpr int FixedBorder = 3;
    static constexpr int SizingBorder = 4;
    static constexpr int MenuBarHeight = 20;

    /// A hidden form of 320 by 240 pixels (outer), sizeable, with the
    /// classic button-face colour and the 8-point "MS Sans Serif" font.
    Q_INVOKABLE explicit TForm(classes::TComponent *owner = nullptr);
    /// Fires OnDestroy (handlers bound to slots of a derived form class no
    /// longer reach it here; such a class cleans up in its own destructor).
    ~TForm() override;

    /// Fires OnCreate once; a form class calls it at the end of its
    /// constructor. Application's CreateForm and the first showing call it
    /// when that was not done.
    void AfterConstruction();

    /// Shows the form modally and returns its ModalResult. Raises
    /// EInvalidOperation for a form already visible or modal.
    int ShowModal();
    /// Closes the form: a modal form gets mrCancel; otherwise OnCloseQuery,
    /// OnClose and the close action (caHide, caFree ...). Closing the main
    /// form terminates the application.
    void Close();
    /// OnCloseQuery's answer (true when unassigned).
    virtual bool CloseQuery();
    /// Frees the form once the events already queued have been handled
    /// (never while its modal loop is still running).
    void Release();

    TModalResult ModalResult() const { return m_modalResult; }
    /// A non-zero value ends the modal loop of a form shown modally.
    void SetModalResult(TModalResult result);
    /// True while ShowModal runs.
    bool Modal() const { return m_modalLoop != nullptr; }
    /// True when the form is the active window.
    bool Active() const;

    /// The control with the focus in this form (or the one that gets it
    /// when the form is shown). Setting it on a visible form focuses it.
    TWinControl *ActiveControl() const;
    void SetActiveControl(TWinControl *control);
    /// Focuses the first control in Tab order.
    void SelectFirst();

    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    /// Changing the border keeps the outer size.
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style);
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool preview) { m_keyPreview = preview; }
    TMainMenu *Menu() const { return m_menu; }
    /// Shows the menu as the form's menu bar; the client size is kept.
    void SetMenu(TMainMenu *menu);
    TPosition Position() const { return m_position; }
    /// Takes effect when the form is shown; a visible form moves at once.
    void SetPosition(TPosition position);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    int ClientWidth() const override { return m_clientWidth; }
    int ClientHeight() const override { return m_clientHeight; }
    void SetClientSize(int width, int height) override;
    /// Outer width minus client width; outer height minus client height
    /// (caption, borders and menu bar).
    int FrameWidth() const;
    int FrameHeight() const;
    /// Height of the menu bar (0 without a menu).
    int MenuHeight() const;

    void SetVisible(bool visible) override;
    void SetBounds(int left, int top, int width, int height) override;
    void ScaleBy(int multiplier, int divider) override;
    /// Brings the window to the front and activates it.
    void BringToFront();

    /// Picture of the whole window, caption bar and frame included, drawn
    /// with the classic look (for screenshots and visual checks).
    QImage GrabWindow();

    /// Drawing surface of the client area, valid while OnPaint runs.
    TCanvas *Canvas() const { return m_canvas.get(); }

    QWidget *ClientWidget() const override { return m_client; }
    void SetParent(TWinControl *parent) override;
    QList<classes::TComponent *> GetChildren() const override;
    bool BindEvent(const QString &event, QObject *target, const QByteArray &method) override;
    Q_INVOKABLE bool NeverStored() const { return false; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnResize;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    virtual void DoShow();
    virtual void DoHide();
    virtual void Activate();
    virtual void Deactivate();
    virtual void DoClose(TCloseAction &action);
    void Resize() override;
    void UpdateWidgetGeometry() override;
    bool WidgetEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void ApplyAppearance() override;
    void SetTextValue(const QString &text) override;

private:
    friend class TControl;
    friend class TWinControl;
    friend class TApplication;
    friend class detail::Dispatch;
    void controlRemoved(TControl *control);
    void applyWindowFlags();
    void applyPosition();
    void layoutFrame();
    void rebuildMenuBar();
    void closeModal();

    QWidget *m_client;
    QMenuBar *m_menuBar = nullptr;
    std::unique_ptr<TCanvas> m_canvas;
    int m_clientWidth = 312;
    int m_clientHeight = 213;
    TBorderIcons m_borderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    TFormBorderStyle m_borderStyle = bsSizeable;
    TFormStyle m_formStyle = fsNormal;
    TPosition m_position = poDesigned;
    TWindowState m_windowState = wsNormal;
    bool m_keyPreview = false;
    QPointer<TMainMenu> m_menu;
    QPointer<TWinControl> m_focused;
    QPointer<TWinControl> m_requestedActive;
    QEventLoop *m_modalLoop = nullptr;
    TModalResult m_modalResult = mrNone;
    bool m_created = false;
    bool m_releaseAfterModal = false;
    bool m_active = false;
};

/// Input seen by Application's OnMessage before its target.
struct TMsg {
    TControl *Control = nullptr; ///< control the input is for (null: none of ours)
    unsigned Message = 0;        ///< WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_LBUTTONDOWN ...
    quintptr WParam = 0;         ///< key code; mouse: button and shift state
    qintptr LParam = 0;          ///< mouse: x in the low 16 bits, y in the high 16 bits
};
/// OnMessage: may change WParam (the key), or set handled to swallow the input.
using TMessageEvent = std::function<void(TMsg &msg, bool &handled)>;
/// OnIdle: called when no input waits; done = false asks to be called again.
using TIdleEvent = std::function<void(TComponent *sender, bool &done)>;
/// OnHelp: returns whether it handled the request; callHelp = false skips the help system.
using THelpEvent = std::function<bool(word command, qintptr data, bool &callHelp)>;
/// OnException: an exception that escaped an event handler.
using TExceptionEvent = std::function<void(TComponent *sender, const std::exception *e)>;

/// The application: owner of the forms created with CreateForm, main form,
/// title, and the application-wide hooks.
class QVUTEIS_EXPORT TApplication : public classes::TComponent {
    Q_OBJECT

public:
    explicit TApplication(classes::TComponent *owner = nullptr);
    ~TApplication() override;

    /// Title of the application (message boxes, task bar); the executable's
    /// name unless set.
    QString Title() const;
    void SetTitle(const QString &title);
    /// Full path of the running executable.
    QString ExeName() const;
    /// The first form created with CreateForm; closing it terminates.
    TForm *MainForm() const { return m_mainForm; }
    void SetMainForm(TForm *form) { m_mainForm = form; }
    /// The main form's window, or null.
    QWidget *Handle() const;

    /// Creates a form of class T owned by the application; `reference`
    /// names it already while its constructor runs.
    template <class T> void CreateForm(T *&reference)
    {
        void *memory = ::operator new(sizeof(T));
        reference = static_cast<T *>(memory);
        T *form = nullptr;
        try {
            form = new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        formCreated(form);
    }
    /// Creates a form of a registered form class (Q_INVOKABLE constructor
    /// taking the owner); raises rtl::Exception for another class.
    TForm *CreateForm(const QMetaObject &formClass);

    /// Handles the events that wait, then returns.
    void ProcessMessages();
    /// Waits for an event and handles it.
    void HandleMessage();
    /// Shows the main form and runs until Terminate.
    void Run();
    /// Ends Run and every modal loop (whose forms return mrCancel).
    void Terminate();
    bool Terminated() const { return m_terminated; }

    void Minimize();
    void Restore();
    bool Minimized() const { return m_minimized; }
    /// Brings the active form (else the main form) to the front.
    void BringToFront();
    /// True when one of the application's windows is active.
    bool Active() const;

    /// Long hint of the control under the mouse; a change fires OnHint.
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool showHint) { m_showHint = showHint; }
    /// Asks OnHelp; returns its answer (false without a handler).
    bool HelpCommand(word command, qintptr data);
    bool HelpContext(int context) { return HelpCommand(1, context); }

    /// OnException, or the exception's message in an error box.
    void HandleException(const std::exception *e);
    void ShowException(const std::exception *e);

    TMessageEvent OnMessage;
    TIdleEvent OnIdle;
    TNotifyEvent OnHint;
    THelpEvent OnHelp;
    TExceptionEvent OnException;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TForm;
    friend class detail::Dispatch;
    void formCreated(TForm *form);
    void idle();

    QPointer<TForm> m_mainForm;
    QString m_title;
    QString m_hint;
    bool m_showHint = true;
    bool m_terminated = false;
    bool m_minimized = false;
    bool m_inIdle = false;
    QList<QPointer<TForm>> m_modalForms;
};

/// The screen: forms, the active form and control, size, cursor.
class QVUTEIS_EXPORT TScreen : public classes::TComponent {
    Q_OBJECT

public:
    explicit TScreen(classes::TComponent *owner = nullptr);
    ~TScreen() override;

    /// Forms that exist, in creation order.
    int FormCount() const { return int(m_forms.size()); }
    TForm *Forms(int index) const;
    /// The active form (or the one active last).
    TForm *ActiveForm() const;
    /// The focused control of the active form.
    TWinControl *ActiveControl() const;

    /// Size of the primary screen, unless set for a test.
    int Width() const;
    int Height() const;
    /// Makes Width/Height report this size (0, 0 gives the real one back).
    void SetSizeForTesting(int width, int height);
    int PixelsPerInch() const { return 96; }

    /// Cursor shown over every window (crDefault: each control's own).
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);

private:
    friend class TForm;
    friend class TApplication;
    QList<TForm *> m_forms;
    QPointer<TForm> m_lastActive;
    int m_testWidth = 0;
    int m_testHeight = 0;
    TCursor m_cursor = crDefault;
};

/// The application object (created on first use; needs a QApplication).
QVUTEIS_EXPORT TApplication *Application();
/// The screen object.
QVUTEIS_EXPORT TScreen *Screen();

} // namespace vcl
