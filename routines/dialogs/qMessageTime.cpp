#include "qMessageTime.h"

#include "ClassRegistry.h"
#include "FormDescription.h"
#include "Units.h"
#include "qFuncoes.h"

namespace qMessageTime {

TfrmqMessageTime *frmqMessageTime = nullptr;
int32_t tempo = 0;

namespace {

const bool registered = classes::RegisterUnitClasses<TfrmqMessageTime>("qMessageTime");

qvuteis::UnitRegistration g_unit("qMessageTime", qvuteis::rankDialogs);

} // namespace

TfrmqMessageTime::TfrmqMessageTime(classes::TComponent *owner) : vcl::TForm(owner)
{
    classes::ReadComponentResource(this, QStringLiteral("TfrmqMessageTime"));
    classes::BindField(this, "Panel1", Panel1);
    classes::BindField(this, "Panel2", Panel2);
    classes::BindField(this, "Label1", Label1);
    classes::BindField(this, "Label2", Label2);
    classes::BindField(this, "Label3", Label3);
    classes::BindField(this, "qBitBtn1", qBitBtn1);
    classes::BindField(this, "qBitBtn2", qBitBtn2);
    classes::BindField(this, "Timer1", Timer1);
    AfterConstruction();
}

TfrmqMessageTime::~TfrmqMessageTime()
{
    if (frmqMessageTime == this)
        frmqMessageTime = nullptr;
}

void TfrmqMessageTime::FormCreate(classes::TComponent *)
{
    tempo = 0;
    Timer1->SetEnabled(true);
    Limite = 60;
}

void TfrmqMessageTime::Timer1Timer(classes::TComponent *)
{
    ++tempo;
    Label2->SetCaption(qFuncoes::StrZero(tempo, 2, 0) + QStringLiteral(" (") + qFuncoes::StrZero(Limite, 2, 0)
                       + QStringLiteral(") segundos"));
    if (tempo > Limite)
        qBitBtn1->Click();
}

void TfrmqMessageTime::qBitBtn1Click(classes::TComponent *) { SetModalResult(vcl::mrOk); }

void TfrmqMessageTime::qBitBtn2Click(classes::TComponent *) { SetModalResult(vcl::mrCancel); }

} // namespace qMessageTime
