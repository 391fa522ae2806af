#include "qCadEmpresa.h"

#include "ClassRegistry.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "FormDescription.h"
#include "Units.h"

namespace qCadEmpresa {

TfrmCadEmpresa *frmCadEmpresa = nullptr;

namespace {

const bool registered = classes::RegisterUnitClasses<TfrmCadEmpresa>("qCadEmpresa");

qvuteis::UnitRegistration g_unit("qCadEmpresa", qvuteis::rankCompany);

} // namespace

TfrmCadEmpresa::TfrmCadEmpresa(classes::TComponent *owner) : vcl::TForm(owner)
{
    classes::ReadComponentResource(this, QStringLiteral("TfrmCadEmpresa"));
    classes::BindField(this, "tbContPrincipal", tbContPrincipal);
    classes::BindField(this, "cxLabel1", cxLabel1);
    classes::BindField(this, "cxLabel2", cxLabel2);
    classes::BindField(this, "cxLabel3", cxLabel3);
    classes::BindField(this, "cxLabel4", cxLabel4);
    classes::BindField(this, "cxLabel5", cxLabel5);
    classes::BindField(this, "dbedtCodigo", dbedtCodigo);
    classes::BindField(this, "dbedtNome", dbedtNome);
    classes::BindField(this, "dbedtNomeFant", dbedtNomeFant);
    classes::BindField(this, "dbedtCpfCnpj", dbedtCpfCnpj);
    classes::BindField(this, "dbedtInscEst", dbedtInscEst);
    classes::BindField(this, "dbRadioStatus", dbRadioStatus);
    classes::BindField(this, "tbContBotoes", tbContBotoes);
    classes::BindField(this, "btn3", btn3);
    classes::BindField(this, "btn4", btn4);
    dbedtNome->OnEnter = [this](classes::TComponent *sender) { dbedtNomeEnter(sender); };
    AfterConstruction();
}

TfrmCadEmpresa::~TfrmCadEmpresa()
{
    if (frmCadEmpresa == this)
        frmCadEmpresa = nullptr;
}

void TfrmCadEmpresa::FormActivate(classes::TComponent *)
{
    if (dbedtNome->CanFocus())
        dbedtNome->SetFocus();
    CONFIRMA = false;
}

void TfrmCadEmpresa::dbedtNomeEnter(classes::TComponent *) { m_nomeAoEntrar = dbedtNome->Text(); }

void TfrmCadEmpresa::dbedtNomeExit(classes::TComponent *)
{
    // The record the list form is editing, through the data source it bound.
    db::TDataSource *source = dbedtNome->DataSource();
    db::TDataSet *dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet || !db::IsEditState(dataSet->State()) || dataSet->State() == db::dsSetKey)
        return;
    // A company being registered takes its name as trade name; an altered
    // one keeps its trade name unless the name was changed in this visit or
    // the trade name is empty.
    db::TField *fantasia = dataSet->FieldByName(QStringLiteral("fant_emp"));
    const bool novo = dataSet->State() == db::dsInsert;
    if (!novo && dbedtNome->Text() == m_nomeAoEntrar && !fantasia->AsString().trimmed().isEmpty())
        return;
    // The capitals the edits show, accented ones included.
    fantasia->SetAsString(dataSet->FieldByName(QStringLiteral("nome_emp"))->AsString().toUpper());
}

void TfrmCadEmpresa::btn3Click(classes::TComponent *)
{
    CONFIRMA = true;
    Close();
}

void TfrmCadEmpresa::btn4Click(classes::TComponent *)
{
    CONFIRMA = false;
    Close();
}

} // namespace qCadEmpresa
