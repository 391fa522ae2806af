#include "qFrmImputBox.h"

#include "ClassRegistry.h"
#include "FormDescription.h"
#include "Units.h"

namespace qFrmImputBox {

TFrmImputBox *FrmImputBox = nullptr;

namespace {

const bool registered = classes::RegisterUnitClasses<TFrmImputBox>("qFrmImputBox");

qvuteis::UnitRegistration g_unit("qFrmImputBox", qvuteis::rankDialogs);

} // namespace

TFrmImputBox::TFrmImputBox(classes::TComponent *owner) : vcl::TForm(owner)
{
    classes::ReadComponentResource(this, QStringLiteral("TFrmImputBox"));
    classes::BindField(this, "sPrompt", sPrompt);
    classes::BindField(this, "sTexto", sTexto);
    classes::BindField(this, "BitBtn1", BitBtn1);
    classes::BindField(this, "BitBtn2", BitBtn2);
    AfterConstruction();
}

TFrmImputBox::~TFrmImputBox()
{
    if (FrmImputBox == this)
        FrmImputBox = nullptr;
}

} // namespace qFrmImputBox
