/*
 * Turns Enter and, optionally, the arrow keys into focus moves between listed controls, skips on
 * when an edit fills up, and paints the focused edit in a chosen colour. Each TZWEnter installs
 * hook functors into the application's OnMessage, OnIdle, OnHint and OnHelp and saves the replaced
 * handlers in a shared Link. Each hook calls its navigator while the navigator lives and the saved
 * handler afterwards. Several navigators stack their hooks in creation order, and a destructor
 * splices its own hook out of that chain. Every application message and every focus change refresh
 * the focus colour.
 */
#include "Enter.h"

#include "ClassRegistry.h"
#include "StdCtrls.h"
#include "Units.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QList>
#include <QVariant>

namespace Enter {

/// Shared between a navigator and the hooks it installed: a hook outliving
/// its navigator passes the call on to the handlers saved before it.
struct TZWEnter::Link {
    // Null when the navigator never hooked or has been destroyed, which turns every hook into a
    // plain pass-through.
    TZWEnter *owner = nullptr;
    // The handlers the application held before this navigator hooked in; the destructor hands them
    // back.
    vcl::TMessageEvent message;
    vcl::TIdleEvent idle;
    classes::TNotifyEvent hint;
    vcl::THelpEvent help;
};

namespace {

const bool registered = classes::RegisterUnit("Enter", [] {
    classes::RegisterClass<TZWEnter>();
    // Asking for the metatype id registers vcl::TMsg with Qt's type system when the unit is
    // registered.
    QMetaType::fromType<vcl::TMsg>().id();
});

qvuteis::UnitRegistration g_unit("Enter", qvuteis::rankControls);

using Link = TZWEnter::Link;
// Holds raw pointers; the Links are owned by the navigators' shared_ptr and by installed hooks.
QList<Link *> g_links; // links of the living navigators, in creation order

// Each hook holds a shared_ptr, so its Link stays valid as long as any copy of the hook is
// installed, even after the navigator is destroyed.
struct MessageHook {
    std::shared_ptr<Link> link;
    void operator()(vcl::TMsg &msg, bool &handled) const;
};
struct IdleHook {
    std::shared_ptr<Link> link;
    void operator()(classes::TComponent *sender, bool &done) const;
};
struct HintHook {
    std::shared_ptr<Link> link;
    void operator()(classes::TComponent *sender) const;
};
struct HelpHook {
    std::shared_ptr<Link> link;
    bool operator()(vcl::word command, qintptr data, bool &callHelp) const;
};

/// A class of the grid family, and of it the data grids.
bool isGrid(const classes::TComponent *c)
{
    // Matches by class name, so grids are recognised without referring to their classes.
    for (const char *n : {"TCustomGrid", "TDrawGrid", "TStringGrid", "TCustomDBGrid", "TDBGrid"})
        if (c->InheritsFrom(QLatin1String(n)))
            return true;
    return false;
}
bool isDataGrid(const classes::TComponent *c)
{
    return c->InheritsFrom(QStringLiteral("TCustomDBGrid")) || c->InheritsFrom(QStringLiteral("TDBGrid"));
}

/// A key that types a character (letters, digits, blank, punctuation).
bool typesCharacter(quintptr vk)
{
    // Ranges of Windows virtual-key codes: space, digit and letter keys, keypad keys, and
    // punctuation keys.
    return vk == vcl::VK_SPACE || (vk >= 0x30 && vk <= 0x5A) || (vk >= 0x60 && vk <= 0x6F)
        || (vk >= 0xBA && vk <= 0xE2);
}

/// The application while it lives and is not being freed, else null.
vcl::TApplication *liveApplication()
{
    // Null before the Qt application exists or after it is gone, and during the application's own
    // destruction, so no hooking or unhooking touches it then.
    if (!QCoreApplication::instance())
        return nullptr;
    vcl::TApplication *app = vcl::Application();
    return app->Destroying() ? nullptr : app;
}

/// Gives the holder of `link`'s hook (the application or the navigator
/// hooked after it) the handler saved in `link`.
template <class Hook, class Handler> void unhook(Handler &appHandler, Handler Link::*saved, Link *link)
{
    // First case: this link's hook is the application's current handler, so the saved handler
    // becomes current. Example: A hooks first, then B; the application holds B's hook, B saved A's
    // hook, and A saved the original.
    if (auto *h = appHandler.template target<Hook>(); h && h->link.get() == link) {
        appHandler = link->*saved;
        return;
    }
    // Second case: a later navigator saved this hook and inherits what this one saved. Destroying
    // A in the example sets B's saved handler to the original and leaves the application's handler
    // as it is.
    for (Link *other : std::as_const(g_links))
        if (auto *h = (other->*saved).template target<Hook>(); h && h->link.get() == link) {
            other->*saved = link->*saved;
            return;
        }
}

} // namespace

void MessageHook::operator()(vcl::TMsg &msg, bool &handled) const
{
    // While the navigator lives, AppMessage runs the whole chain itself; afterwards the hook
    // forwards straight to the saved handler.
    if (link->owner)
        link->owner->AppMessage(msg, handled);
    else if (link->message)
        link->message(msg, handled);
}

void IdleHook::operator()(classes::TComponent *sender, bool &done) const
{
    if (link->owner)
        link->owner->AppIdle(sender, done);
    else if (link->idle)
        link->idle(sender, done);
}

void HintHook::operator()(classes::TComponent *sender) const
{
    if (link->owner)
        link->owner->AppHint(sender);
    else if (link->hint)
        link->hint(sender);
}

bool HelpHook::operator()(vcl::word command, qintptr data, bool &callHelp) const
{
    if (link->owner)
        return link->owner->AppHelp(command, data, callHelp);
    // With neither a navigator nor a saved handler, help reports true.
    return link->help ? link->help(command, data, callHelp) : true;
}

QStringList TZWEnter::DefaultClassList()
{
    return {
        "TMaskEdit", "TEdit", "TDBEdit", "TDBCheckBox", "TTabbedNoteBook", "TDBCheckDocEdit", "TZWDBExtEdit",
        "TDBDateEdit", "TwwDBGrid", "TwwDBEdit", "TwwDBComboBox", "TwwDBSpinEdit", "TwwDBComboDlg",
        "TwwDBLookupCombo", "TwwDBLookupComboDlg", "TwwIncrementalSearch", "TwwDBRitchEdit", "TwwKeyCombo",
        "TRxDBLookupList", "TRxDBGrid", "TRxDBLookupCombo", "TRxDBCalcEdit", "TRxDBComboBox", "TRxDBComboEdit",
        "TDBDateEdit", "TRxCalcEdit", "TCurrencyEdit", "TRxLookupEdit", "TStringGrid", "TDrawGrid", "TDBGrid",
        "TqDBExZeroPesquisa", "TqDBEdtExNumero", "TqDBEditData", "TqDBEditNumero", "TqDBEditZero", "TqDBEdit",
        "TqDBEdtExZero", "TDBCheckDocEdit", "TqDBExEdit", "TqDBExZero", "TDbButton", "TDBBitBtn",
        "TDBRadioButton", "TDBLabel3D", "TDbMaskEdit", "TqDateEdit", "TqDBDateEdit", "TDBZeroEdit",
        "TDBTimeEdit", "TDBNumEdit", "TDBFind", "TDBLookupComboBox", "TDComboBox", "TDateEdit",
    };
}

TZWEnter::TZWEnter(classes::TComponent *owner)
    : classes::TComponent(owner), FClassList(DefaultClassList()), FLink(std::make_shared<Link>())
{
    PublishEvent("OnMessage", &OnMessage);
    PublishEvent("OnIdle", &OnIdle);
    PublishEvent("OnHint", &OnHint);
    vcl::TApplication *app = liveApplication();
    // Without a live application nothing is hooked and owner stays null, which also makes the
    // destructor return at once.
    if (!app)
        return;
    FLink->owner = this;
    FLink->message = app->OnMessage;
    FLink->idle = app->OnIdle;
    FLink->hint = app->OnHint;
    FLink->help = app->OnHelp;
    app->OnMessage = MessageHook{FLink};
    app->OnIdle = IdleHook{FLink};
    app->OnHint = HintHook{FLink};
    app->OnHelp = HelpHook{FLink};
    // Appended after hooking, which keeps g_links in creation order for the search in unhook.
    g_links.append(FLink.get());
    // A change of focus counts as a message for the colouring, once the
    // change (or the freeing of the focused control) is complete.
    connect(qApp, &QApplication::focusChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { updateFocusColour(); }); });
}

TZWEnter::~TZWEnter()
{
    if (!FLink->owner)
        return;
    // Removed from g_links first, so the search in unhook never meets this navigator's own saved
    // handlers.
    g_links.removeOne(FLink.get());
    if (vcl::TApplication *app = liveApplication()) {
        unhook<MessageHook>(app->OnMessage, &Link::message, FLink.get());
        unhook<IdleHook>(app->OnIdle, &Link::idle, FLink.get());
        unhook<HintHook>(app->OnHint, &Link::hint, FLink.get());
        unhook<HelpHook>(app->OnHelp, &Link::help, FLink.get());
    }
    // Clearing owner turns any hook still installed into a pass-through to the saved handler.
    FLink->owner = nullptr;
}

bool TZWEnter::IsClassListed(const QString &className) const
{
    // Class names compare case-insensitively, and the first match ends the search.
    for (const QString &name : FClassList)
        if (name.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TZWEnter::updateFocusColour()
{
    vcl::TWinControl *active = vcl::Screen()->ActiveControl();
    auto *activeEdit = qobject_cast<vcl::TCustomEdit *>(active);
    // The first edit seen becomes the remembered one, even while focus colouring is off.
    if (!FRemembered && activeEdit)
        FRemembered = activeEdit;
    if (FFocusEnabled && FRemembered) {
        // When the focus has moved, the previous edit goes back to white. The new active control
        // is remembered only if it is an edit, otherwise null, so nothing is painted until an edit
        // has the focus.
        if (FRemembered != active) {
            FRemembered->setProperty("Color", QVariant(int(vcl::clWhite)));
            FRemembered = activeEdit;
        }
        // The field that has the focus now is painted at once.
        if (FRemembered)
            FRemembered->setProperty("Color", QVariant(int(FFocusColor)));
    }
}

void TZWEnter::AppMessage(vcl::TMsg &msg, bool &handled)
{
    updateFocusColour();
    vcl::TWinControl *active = vcl::Screen()->ActiveControl();
    // Only key-down messages of a listed class are translated, and this happens before the saved
    // handler and OnMessage run, so both see the translated key.
    if (FEnabled && active && msg.Message == vcl::WM_KEYDOWN && IsClassListed(active->ClassName()))
        translateKey(msg);
    // The handler found at creation, then the own event.
    const vcl::TMessageEvent previous = FLink->message;
    if (previous)
        previous(msg, handled);
    if (OnMessage)
        OnMessage(msg, handled);
}

void TZWEnter::translateKey(vcl::TMsg &msg)
{
    vcl::TWinControl *active = vcl::Screen()->ActiveControl();
    switch (msg.WParam) {
    case vcl::VK_BACK:
        break;
    case vcl::VK_RETURN:
        // Enter moves right in a plain grid and becomes Tab in data grids and all other controls.
        msg.WParam = (isGrid(active) && !isDataGrid(active)) ? vcl::VK_RIGHT : vcl::VK_TAB;
        break;
    case vcl::VK_UP:
        // Up selects the previous control within the form, or within the parent when there is no
        // form; the key itself is left unchanged.
        if (FKeyBoardArrows && !isGrid(active))
            if (vcl::TWinControl *parent = active->Parent()) {
                vcl::TWinControl *container = parent->ParentForm() ? parent->ParentForm() : parent;
                container->SelectNext(active, false, true);
            }
        break;
    case vcl::VK_DOWN:
        // Down becomes Tab; grids keep their arrow keys.
        if (FKeyBoardArrows && !isGrid(active))
            msg.WParam = vcl::VK_TAB;
        break;
    default: {
        if (!FAutoSkip || !typesCharacter(msg.WParam) || !qobject_cast<vcl::TCustomEdit *>(active))
            break;
        // The properties are read dynamically, so a control lacking either one keeps its key.
        const QVariant maxLength = active->property("MaxLength");
        const QVariant selStart = active->property("SelStart");
        // MaxLength 0 is excluded. With MaxLength 5 and SelStart 4, the key that fills the last
        // place becomes Tab.
        if (maxLength.isValid() && selStart.isValid() && maxLength.toInt() != 0
            && maxLength.toInt() == selStart.toInt() + 1)
            msg.WParam = vcl::VK_TAB;
        break;
    }
    }
}

void TZWEnter::AppIdle(classes::TComponent *sender, bool &done)
{
    // The saved handler runs first and the own event second, as in AppMessage.
    const vcl::TIdleEvent previous = FLink->idle;
    if (previous)
        previous(sender, done);
    if (OnIdle)
        OnIdle(sender, done);
}

void TZWEnter::AppHint(classes::TComponent *sender)
{
    const classes::TNotifyEvent previous = FLink->hint;
    if (previous)
        previous(sender);
    if (OnHint)
        OnHint(sender);
}

bool TZWEnter::AppHelp(vcl::word command, qintptr data, bool &callHelp)
{
    vcl::TApplication *app = vcl::Application();
    // During application teardown, help returns true without calling any handler.
    if (app->Destroying())
        return true;
    bool result = true;
    const vcl::THelpEvent previous = FLink->help;
    if (previous)
        result = previous(command, data, callHelp);
    // When both handlers exist, the result of OnHelp replaces that of the saved handler.
    if (OnHelp)
        result = OnHelp(command, data, callHelp);
    return result;
}

} // namespace Enter
