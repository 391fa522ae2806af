// Form and menu helpers.
#include "qFuncoes.h"

#include "Forms.h"
#include "Menus.h"

namespace qFuncoes {

bool ExisteForm(vcl::TForm *Form)
{
    if (!Form)
        return false;
    vcl::TScreen *screen = vcl::Screen();
    for (int i = 0; i < screen->FormCount(); ++i) {
        if (screen->Forms(i) != Form)
            continue;
        if (Form->WindowState() == vcl::wsMinimized)
            Form->SetWindowState(vcl::wsNormal);
        Form->SetPosition(vcl::poScreenCenter);
        Form->BringToFront();
        return true;
    }
    return false;
}

void detail::MostraFormulario(vcl::TForm *Form, vcl::TMenuItem *Item, bool Modal, bool Maximizado)
{
    if (Modal) {
        try {
            Form->ShowModal();
        } catch (...) {
            Form->Release();
            throw;
        }
        Form->Release();
        return;
    }
    if (Item)
        Item->SetEnabled(false);
    if (Maximizado)
        Form->SetWindowState(vcl::wsMaximized);
    Form->Show();
}

void expandeFormulario(vcl::TWinControl *&Controle)
{
    vcl::TScreen *screen = vcl::Screen();
    if (screen->Width() == 800 || screen->Height() == 600)
        return;
    Controle->ScaleBy(screen->Width(), screen->Height());
}

void ChecaMenus(vcl::TMainMenu *Menu, uint8_t Nivel)
{
    auto apply = [Nivel](vcl::TMenuItem *item) { item->SetVisible(item->Tag() <= Nivel); };
    vcl::TMenuItem *root = Menu->Items();
    for (int i = 0; i < root->Count(); ++i) {
        vcl::TMenuItem *top = root->Items(i);
        for (int j = 0; j < top->Count(); ++j) {
            vcl::TMenuItem *second = top->Items(j);
            apply(second);
            for (int k = 0; k < second->Count(); ++k)
                apply(second->Items(k));
        }
        apply(top);
    }
}

} // namespace qFuncoes
