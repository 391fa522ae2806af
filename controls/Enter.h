#pragma once
// Enter: the Enter-key navigator.
//
// TZWEnter gives an application the keyboard habits of character-mode data
// entry: Enter and the down arrow move to the next field, the up arrow to the
// previous one, an edit about to be full hands the focus on, and the focused
// edit is painted in FocusColor. It hooks the application's message, idle,
// hint and help handlers, passes every call on to the handlers installed
// before it and then to its own events, and gives them back when freed.
#include "Component.h"
#include "Forms.h"
#include "UITypes.h"
#include "qvglobal.h"

#include <QPointer>
#include <QStringList>
#include <memory>

namespace Enter {

class QVUTEIS_EXPORT TZWEnter : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE SetAbout STORED false)
    Q_PROPERTY(bool AutoSkip READ AutoSkip WRITE SetAutoSkip)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QStringList ClassList READ ClassList WRITE SetClassList)
    Q_PROPERTY(bool KeyBoardArrows READ KeyBoardArrows WRITE SetKeyBoardArrows)
    Q_PROPERTY(int FocusColor READ FocusColor WRITE SetFocusColor)
    Q_PROPERTY(bool FocusEnabled READ FocusEnabled WRITE SetFocusEnabled)
    Q_CLASSINFO("Idents.FocusColor", "TColor")
    Q_CLASSINFO("Event.OnMessage", "TMessageEvent")
    Q_CLASSINFO("Event.OnIdle", "TIdleEvent")
    Q_CLASSINFO("Event.OnHint", "TNotifyEvent")

public:
    /// Sets the defaults and hooks the application's four handlers.
    Q_INVOKABLE explicit TZWEnter(classes::TComponent *owner = nullptr);
    /// Gives the application (or the navigator hooked after this one) the
    /// handlers this one found at creation.
    ~TZWEnter() override;

    /// The 55 class names the key translation acts on by default.
    static QStringList DefaultClassList();

    QString About() const { return FAbout; }
    void SetAbout(const QString &value) { FAbout = value; }
    bool AutoSkip() const { return FAutoSkip; }
    void SetAutoSkip(bool value) { FAutoSkip = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    QStringList ClassList() const { return FClassList; }
    /// Copies the names.
    void SetClassList(const QStringList &value) { FClassList = value; }
    bool KeyBoardArrows() const { return FKeyBoardArrows; }
    void SetKeyBoardArrows(bool value) { FKeyBoardArrows = value; }
    vcl::TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(vcl::TColor value) { FFocusColor = value; }
    bool FocusEnabled() const { return FFocusEnabled; }
    void SetFocusEnabled(bool value) { FFocusEnabled = value; }

    /// True when `className` equals an entry of ClassList, regardless of case.
    bool IsClassListed(const QString &className) const;

    /// Called after the previously installed application handler.
    vcl::TMessageEvent OnMessage;
    vcl::TIdleEvent OnIdle;
    classes::TNotifyEvent OnHint;
    vcl::THelpEvent OnHelp;

    struct Link; ///< what a hook installed in the application reaches

    /// The handlers installed in the application: the navigator's work, then
    /// the handler found at creation, then the own event.
    void AppMessage(vcl::TMsg &msg, bool &handled);
    void AppIdle(classes::TComponent *sender, bool &done);
    void AppHint(classes::TComponent *sender);
    /// True at once while the application is being freed.
    bool AppHelp(vcl::word command, qintptr data, bool &callHelp);

private:
    void translateKey(vcl::TMsg &msg);
    void updateFocusColour();

    QString FAbout;
    bool FAutoSkip = true;
    bool FEnabled = true;
    QStringList FClassList;
    bool FKeyBoardArrows = true;
    vcl::TColor FFocusColor = vcl::clYellow;
    bool FFocusEnabled = true;
    QPointer<vcl::TWinControl> FRemembered;
    std::shared_ptr<Link> FLink;
};

} // namespace Enter
