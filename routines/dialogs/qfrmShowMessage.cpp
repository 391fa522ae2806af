#include "qfrmShowMessage.h"

#include "ClassRegistry.h"
#include "FormDescription.h"
#include "Units.h"

namespace qfrmShowMessage {

TfrmShowMessage *frmShowMessage = nullptr;

namespace {

const bool registered = classes::RegisterUnitClasses<TfrmShowMessage>("qfrmShowMessage");

qvuteis::UnitRegistration g_unit("qfrmShowMessage", qvuteis::rankDialogs);

} // namespace

TfrmShowMessage::TfrmShowMessage(classes::TComponent *owner) : vcl::TForm(owner)
{
    classes::ReadComponentResource(this, QStringLiteral("TfrmShowMessage"));
    classes::BindField(this, "sMensagem1", sMensagem1);
    classes::BindField(this, "sMensagem2", sMensagem2);
    classes::BindField(this, "sMensagem3", sMensagem3);
    classes::BindField(this, "sMensagem4", sMensagem4);
    classes::BindField(this, "qBotao", qBotao);
    AfterConstruction();
}

TfrmShowMessage::~TfrmShowMessage()
{
    if (frmShowMessage == this)
        frmShowMessage = nullptr;
}

void TfrmShowMessage::FormCreate(classes::TComponent *)
{
    sMensagem1->SetCaption(QStringLiteral(" "));
    sMensagem2->SetCaption(QStringLiteral(" "));
    sMensagem3->SetCaption(QStringLiteral(" "));
}

void TfrmShowMessage::FormActivate(classes::TComponent *)
{
    vcl::TApplication *app = vcl::Application();
    if (app->Minimized())
        app->Restore();
    app->BringToFront();
    if (frmShowMessage)
        frmShowMessage->BringToFront();
}

void TfrmShowMessage::qBotaoClick(classes::TComponent *) { SetModalResult(vcl::mrOk); }

} // namespace qfrmShowMessage
