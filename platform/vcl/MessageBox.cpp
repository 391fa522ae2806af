#include "MessageBox.h"

#include "Dialogs.h"
#include "StdCtrls.h"

#include <algorithm>
#include <memory>

namespace vcl {

namespace {
MessageBoxHook &hook()
{
    static MessageBoxHook h;
    return h;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

int MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    if (hook())
        return hook()(text, caption, flags);
    TMsgDlgType type = mtCustom;
    switch (flags & 0xF0) {
    case MB_ICONERROR: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONWARNING: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    default: break;
    }
    struct B {
        TMsgDlgBtn kind;
        const char *caption;
    };
    QList<B> buttons;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = {{mbOK, "OK"}, {mbCancel, "Cancelar"}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{mbAbort, "Abortar"}, {mbRetry, "Repetir"}, {mbIgnore, "Ignorar"}}; break;
    case MB_YESNOCANCEL: buttons = {{mbYes, "Sim"}, {mbNo, "Não"}, {mbCancel, "Cancelar"}}; break;
    case MB_YESNO: buttons = {{mbYes, "Sim"}, {mbNo, "Não"}}; break;
    case MB_RETRYCANCEL: buttons = {{mbRetry, "Repetir"}, {mbCancel, "Cancelar"}}; break;
    default: buttons = {{mbOK, "OK"}}; break;
    }
    TMsgDlgButtons set;
    for (const B &b : buttons)
        set |= b.kind;
    std::unique_ptr<TForm> form(CreateMessageDialog(text, type, set));
    form->SetCaption(caption.isEmpty() ? Application()->Title() : caption);
    // The first button is the default one; Esc: Cancel, else No, else OK.
    const TMsgDlgBtn escape = set.testFlag(mbCancel) ? mbCancel : set.testFlag(mbNo) ? mbNo : mbOK;
    // The box's own order (Retry before Cancel), in the dialog's places.
    QList<TButton *> made;
    QList<int> lefts;
    for (const B &b : buttons)
        if (auto *button = qobject_cast<TButton *>(form->FindComponent(MsgDlgButtonName(b.kind)))) {
            made << button;
            lefts << button->Left();
        }
    std::sort(lefts.begin(), lefts.end());
    for (int i = 0; i < made.size(); ++i) {
        made[i]->SetLeft(lefts[i]);
        made[i]->SetTabOrder(i);
    }
    TButton *first = nullptr;
    for (const B &b : buttons) {
        auto *button = qobject_cast<TButton *>(form->FindComponent(MsgDlgButtonName(b.kind)));
        if (!button)
            continue;
        button->SetCaption(QString::fromUtf8(b.caption));
        button->SetDefault(!first);
        button->SetCancel(b.kind == escape);
        if (!first)
            first = button;
    }
    form->SetActiveControl(first);
    const int result = form->ShowModal();
    // The close box: OK for a box with only OK, else Cancel.
    if ((flags & 0x0F) == MB_OK)
        return IDOK;
    return result == mrNone ? IDCANCEL : result;
}

void ShowMessage(const QString &text) { MessageBox(text, QString(), MB_OK); }

} // namespace vcl
