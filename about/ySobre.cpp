#include "ySobre.h"

#include "ClassRegistry.h"
#include "Units.h"
#include "yunitSobre.h"

namespace ySobre {

namespace {

const bool registered = classes::RegisterUnitClasses<TySobre>("ySobre");

void Register() { qvuteis::RegisterComponents(QStringLiteral("vaxel"), {QStringLiteral("TySobre")}); }

// After yunitSobre, whose form it uses.
qvuteis::UnitRegistration g_unit("ySobre", qvuteis::rankAbout + 1, nullptr, nullptr, Register);

} // namespace

TySobre::TySobre(classes::TComponent *owner) : classes::TComponent(owner) {}

void TySobre::CriaTela()
{
    using yunitSobre::frmSobre;
    if (!frmSobre)
        frmSobre = new yunitSobre::TfrmSobre(vcl::Application());
    frmSobre->Informacao();
    if (!FInfoAutomatica) {
        frmSobre->LbNome->SetCaption(FNomeSoftware);
        frmSobre->LbVersao->SetCaption(FVersao);
        frmSobre->LbCopy->SetCaption(FCopyright);
        frmSobre->LbComentario->SetCaption(FComentario);
        frmSobre->LbTel->SetCaption(QStringLiteral("Telefone: ") + Ftelefone);
    } else {
        // The form is reused: a line set by an earlier fill goes back to the vendor's.
        frmSobre->LbTel->SetCaption(yunitSobre::VendorPhoneLine());
    }
    frmSobre->Lbemail->SetCaption(Femail.isEmpty() ? yunitSobre::VendorEmailLine() : QStringLiteral("email: ") + Femail);
    frmSobre->Lburl->SetCaption(FURL.isEmpty() ? yunitSobre::VendorUrlLine() : QStringLiteral("URL: ") + FURL);
}

void TySobre::MostraTela()
{
    CriaTela();
    yunitSobre::frmSobre->ShowModal();
}

QString TySobre::RetornaNome()
{
    CriaTela();
    return yunitSobre::frmSobre->LbNome->Caption();
}

QString TySobre::RetornaVersao()
{
    CriaTela();
    return yunitSobre::frmSobre->LbVersao->Caption();
}

QString TySobre::RetornaCopyright()
{
    CriaTela();
    return yunitSobre::frmSobre->LbCopy->Caption();
}

QString TySobre::RetornaComentario()
{
    CriaTela();
    return yunitSobre::frmSobre->LbComentario->Caption();
}

} // namespace ySobre
