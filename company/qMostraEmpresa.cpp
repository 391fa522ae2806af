#include "qMostraEmpresa.h"

#include "ClassRegistry.h"
#include "Exceptions.h"
#include "Field.h"
#include "FormDescription.h"
#include "Printers.h"
#include "Strings.h"
#include "Units.h"
#include "qCadEmpresa.h"
#include "qFuncoes.h"
#include "qFuncoesDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace qMostraEmpresa {

TfrmMostraEmpresa *frmMostraEmpresa = nullptr;

namespace {

const bool registered = classes::RegisterUnitClasses<TfrmMostraEmpresa>("qMostraEmpresa");

qvuteis::UnitRegistration g_unit("qMostraEmpresa", qvuteis::rankCompany);

const QString kCodigo = QStringLiteral("codigo_emp");
const QString kNome = QStringLiteral("nome_emp");
const QString kStatus = QStringLiteral("status_emp");
const QString kTag = QStringLiteral("FIRMAS");
const QString kInformeCodigo = QStringLiteral("Informe o código da empresa");

void aviso(const QString &texto) { qFuncoes::MessageDlgBr(texto, vcl::mtWarning, vcl::TMsgDlgButtons(vcl::mbOK), 0); }

/// A code as the grid and the table hold it, read as an integer (1 when it is none).
int codigoInteiro(const QString &texto) { return rtl::StrToIntDef(texto, 1); }

/// Closes the table when the scope ends, also when an error passes.
struct FechaTabela {
    db::TAdsTable *table;
    ~FechaTabela()
    {
        try {
            table->Close();
        } catch (...) {
        }
    }
};

} // namespace

TfrmMostraEmpresa::TfrmMostraEmpresa(classes::TComponent *owner) : vcl::TForm(owner)
{
    if (!frmMostraEmpresa)
        frmMostraEmpresa = this;
    classes::ReadComponentResource(this, QStringLiteral("TfrmMostraEmpresa"));
    classes::BindField(this, "AdsConnection1", AdsConnection1);
    classes::BindField(this, "ibdfirmas", ibdfirmas);
    classes::BindField(this, "dsFirmas", dsFirmas);
    classes::BindField(this, "tbContSuperior", tbContSuperior);
    classes::BindField(this, "lbl1", lbl1);
    classes::BindField(this, "edtNomeEmpresa", edtNomeEmpresa);
    classes::BindField(this, "StringGrid1", StringGrid1);
    classes::BindField(this, "tbContInferior", tbContInferior);
    classes::BindField(this, "btnConfirma", btnConfirma);
    classes::BindField(this, "btnSair", btnSair);
    classes::BindField(this, "dxStatusBar1", dxStatusBar1);
    classes::BindField(this, "tbContBotoes", tbContBotoes);
    classes::BindField(this, "btnIncluir", btnIncluir);
    classes::BindField(this, "btnAlterar", btnAlterar);
    classes::BindField(this, "btnExcluir", btnExcluir);
    classes::BindField(this, "btnImpressao", btnImpressao);
    classes::BindField(this, "btnFechar", btnFechar);
    // The custom buttons of the options panel carry the package's glyphs.
    btnIncluir->Glyph()->LoadFromResourceName(QStringLiteral("qIncluir2"));
    btnAlterar->Glyph()->LoadFromResourceName(QStringLiteral("qAlterar2"));
    btnExcluir->Glyph()->LoadFromResourceName(QStringLiteral("qExcluir2"));
    btnImpressao->Glyph()->LoadFromResourceName(QStringLiteral("qImprimir2"));
    AfterConstruction();
}

TfrmMostraEmpresa::~TfrmMostraEmpresa()
{
    if (frmMostraEmpresa == this)
        frmMostraEmpresa = nullptr;
}

// --- Loading -------------------------------------------------------------------------

void TfrmMostraEmpresa::abreTabela()
{
    ibdfirmas->Open();
    ibdfirmas->SetIndexName(kTag);
    ibdfirmas->First();
}

void TfrmMostraEmpresa::Ativar()
{
    ibdfirmas->Close();
    FechaTabela closer{ibdfirmas};
    abreTabela();
    CarregaGrid();
}

void TfrmMostraEmpresa::CarregaGrid()
{
    StringGrid1->ClearCol(0);
    StringGrid1->ClearCol(1);
    StringGrid1->SetCells(0, 0, QStringLiteral("Código"));
    StringGrid1->SetCells(1, 0, QStringLiteral("Nome"));
    int row = 0;
    ibdfirmas->First();
    while (!ibdfirmas->Eof()) {
        if (ibdfirmas->FieldByName(kStatus)->AsString() != QLatin1String("I")) {
            ++row;
            StringGrid1->SetCells(0, row, ibdfirmas->FieldByName(kCodigo)->AsString());
            StringGrid1->SetCells(1, row, ibdfirmas->FieldByName(kNome)->AsString());
        }
        ibdfirmas->Next();
    }
    StringGrid1->SetRowCount(row + 1);
}

void TfrmMostraEmpresa::mudaStilo(vcl::TcxLookAndFeelKind kind)
{
    tbContBotoes->LookAndFeel()->SetKind(kind);
    tbContInferior->LookAndFeel()->SetKind(kind);
    tbContSuperior->LookAndFeel()->SetKind(kind);
    dxStatusBar1->LookAndFeel()->SetKind(kind);
}

QString TfrmMostraEmpresa::RetornaNumero(vcl::word Key) const
{
    if (Key >= vcl::VK_NUMPAD0 && Key <= vcl::VK_NUMPAD9)
        return QString::number(Key - vcl::VK_NUMPAD0);
    return QString();
}

QString TfrmMostraEmpresa::PastaEmpresa(int codigo) const
{
    return AdsConnection1->Directory() + QStringLiteral("/firma") + QString::number(codigo);
}

void TfrmMostraEmpresa::criaPasta(const QString &pasta) const
{
    if (QFileInfo(pasta).isDir())
        return;
    if (!QDir().mkpath(pasta) || !QFileInfo(pasta).isDir())
        throw rtl::EInOutError(QStringLiteral("Não foi possível criar a pasta da empresa: %1").arg(pasta));
}

// --- The current company and the choice ---------------------------------------------------

void TfrmMostraEmpresa::linhaAtual(int row)
{
    FirmaAtual = QString::number(codigoInteiro(StringGrid1->Cells(0, row)));
    NomeEmpresaAtual = StringGrid1->Cells(1, row);
}

void TfrmMostraEmpresa::StringGrid1SelectCell(classes::TComponent *, int, int ARow, bool &)
{
    if (frmMostraEmpresa && frmMostraEmpresa->Visible())
        linhaAtual(ARow);
}

void TfrmMostraEmpresa::FormActivate(classes::TComponent *) { linhaAtual(1); }

void TfrmMostraEmpresa::escolhe()
{
    // The company chosen is the one the grid highlights.
    linhaAtual(StringGrid1->Row());
    sdir = PastaEmpresa(codigoInteiro(FirmaAtual));
    const TfrmMostraEmpresa *form = frmMostraEmpresa ? frmMostraEmpresa : this;
    form->criaPasta(sdir);
    SetModalResult(vcl::mrOk);
}

void TfrmMostraEmpresa::StringGrid1DblClick(classes::TComponent *) { escolhe(); }

void TfrmMostraEmpresa::StringGrid1KeyDown(classes::TComponent *, vcl::word &Key, vcl::TShiftState)
{
    if (Key == vcl::VK_RETURN) {
        Key = 0;
        escolhe();
    }
}

void TfrmMostraEmpresa::btnConfirmaClick(classes::TComponent *) { escolhe(); }

// --- Keys and searches ----------------------------------------------------------------

void TfrmMostraEmpresa::FormKeyDown(classes::TComponent *, vcl::word &Key, vcl::TShiftState Shift)
{
    const bool alt = Shift.testFlag(vcl::ssAlt);
    if (Key == vcl::VK_F3) {
        Key = 0;
        HabilitaOpcF3(true);
    } else if (Key == vcl::VK_F4 && !alt) {
        Key = 0;
        pesquisaCodigo(QStringLiteral("001"), true);
    } else if (Key >= vcl::VK_NUMPAD0 && Key <= vcl::VK_NUMPAD9) {
        const QString digito = RetornaNumero(Key);
        Key = 0;
        pesquisaCodigo(digito, false);
    } else if (Key >= 'A' && Key <= 'Z' && !alt) {
        const QString letra = QString(QChar(Key));
        Key = 0;
        pesquisaNome(letra);
    } else if (Key == vcl::VK_F5) {
        Key = 0;
        pesquisaNome(QString());
    } else if (Key == vcl::VK_ESCAPE) {
        if (tbContBotoes->Visible()) {
            Key = 0;
            HabilitaOpcF3(false);
        }
    }
}

void TfrmMostraEmpresa::pesquisaCodigo(const QString &texto, bool selecionaTudo)
{
    const QString resposta = qFuncoes::qImputBox(QStringLiteral("Consulta de empresa por código"),
                                                 QStringLiteral("Digite o código da empresa a ser pesquisado"), texto,
                                                 selecionaTudo);
    const int codigo = codigoInteiro(resposta);
    for (int i = 1; i < StringGrid1->RowCount(); ++i)
        if (codigoInteiro(StringGrid1->Cells(0, i)) == codigo)
            StringGrid1->SetRow(i);
}

void TfrmMostraEmpresa::pesquisaNome(const QString &texto)
{
    const QString resposta = qFuncoes::qImputBox(QStringLiteral("Consulta de empresa por nome"),
                                                 QStringLiteral("Digite o nome da empresa a ser pesquisado"), texto,
                                                 false);
    const QString procurado = qFuncoes::Upper(resposta);
    for (int i = 1; i < StringGrid1->RowCount(); ++i)
        if (qFuncoes::Upper(StringGrid1->Cells(1, i).left(resposta.size())) == procurado)
            StringGrid1->SetRow(i);
}

// --- The options panel ------------------------------------------------------------------

void TfrmMostraEmpresa::HabilitaOpcF3(bool mostra)
{
    tbContBotoes->SetVisible(mostra);
    StringGrid1->SetEnabled(!mostra);
    tbContSuperior->SetEnabled(!mostra);
    // The panel's buttons own their accelerators while it is shown ("&Cadastrar"
    // against "&Confirma"); Esc still reaches btnSair.
    btnConfirma->SetEnabled(!mostra);
    vcl::TWinControl *foco = mostra ? static_cast<vcl::TWinControl *>(btnIncluir) : StringGrid1;
    if (foco->CanFocus())
        foco->SetFocus();
}

void TfrmMostraEmpresa::btnFecharClick(classes::TComponent *) { HabilitaOpcF3(false); }

void TfrmMostraEmpresa::CorrigeBugDataSource(qCadEmpresa::TfrmCadEmpresa *form)
{
    form->dbedtCodigo->SetDataSource(dsFirmas);
    form->dbedtNome->SetDataSource(dsFirmas);
    form->dbedtNomeFant->SetDataSource(dsFirmas);
    form->dbedtCpfCnpj->SetDataSource(dsFirmas);
    form->dbedtInscEst->SetDataSource(dsFirmas);
    form->dbRadioStatus->SetDataSource(dsFirmas);
}

bool TfrmMostraEmpresa::mostraCadastro(qCadEmpresa::TfrmCadEmpresa *form)
{
    form->tbContPrincipal->LookAndFeel()->SetKind(tbContBotoes->LookAndFeel()->Kind());
    form->tbContBotoes->LookAndFeel()->SetKind(tbContBotoes->LookAndFeel()->Kind());
    CorrigeBugDataSource(form);
    form->ShowModal();
    return form->CONFIRMA;
}

QString TfrmMostraEmpresa::codigoDigitado(const QString &resposta, bool &valido) const
{
    int n = 0;
    valido = rtl::TryStrToInt(qFuncoes::AllTrim(resposta), n) && n >= 0;
    return valido ? qFuncoes::StrZero(n, 3, 0) : resposta;
}

std::optional<QString> TfrmMostraEmpresa::pedeCodigo(const QString &titulo, const QString &prompt, bool &valido) const
{
    const QString resposta = qFuncoes::qImputBox(titulo, prompt, QString(), true);
    if (qFuncoes::AllTrim(resposta).isEmpty())
        return std::nullopt;
    return codigoDigitado(resposta, valido);
}

namespace {

/// Hides the options panel when the operation ends, by any path.
struct FechaPainel {
    TfrmMostraEmpresa *form;
    ~FechaPainel()
    {
        try {
            form->HabilitaOpcF3(false);
        } catch (const std::exception &e) {
            qWarning("qMostraEmpresa: %s", e.what());
        }
    }
};

} // namespace

void TfrmMostraEmpresa::btnIncluirClick(classes::TComponent *)
{
    bool valido = false;
    const std::optional<QString> pedido = pedeCodigo(QStringLiteral("Inclusão de Empresa"),
                                                     QStringLiteral("Digite o código da empresa a ser incluído"), valido);
    if (!pedido)
        return;
    FechaPainel painel{this};
    const QString &codigo = *pedido;
    if (!valido) {
        aviso(kInformeCodigo);
        return;
    }
    FechaTabela closer{ibdfirmas};
    abreTabela();
    // A code wider than the field would be cut and could match another company.
    const db::TField *campo = ibdfirmas->FieldByName(kCodigo);
    if (campo->DataType() == db::ftString && campo->Size() > 0 && codigo.size() > campo->Size()) {
        aviso(kInformeCodigo);
        return;
    }
    while (!ibdfirmas->Eof()) {
        const QString existente = ibdfirmas->FieldByName(kCodigo)->AsString();
        bool numerico = false;
        const QString comparado = codigoDigitado(existente, numerico);
        if ((numerico ? comparado : existente.trimmed()) == codigo) {
            aviso(QStringLiteral("Já existe uma empresa com este código"));
            return;
        }
        ibdfirmas->Next();
    }
    ibdfirmas->Append();
    try {
        ibdfirmas->FieldByName(kCodigo)->SetAsString(codigo);
        ibdfirmas->FieldByName(kStatus)->SetAsString(QStringLiteral("A"));
        if (!qCadEmpresa::frmCadEmpresa)
            qCadEmpresa::frmCadEmpresa = new qCadEmpresa::TfrmCadEmpresa(vcl::Application());
        if (mostraCadastro(qCadEmpresa::frmCadEmpresa)) {
            ibdfirmas->Post();
            criaPasta(PastaEmpresa(codigoInteiro(codigo)));
            CarregaGrid();
        } else {
            ibdfirmas->Cancel();
        }
    } catch (...) {
        if (ibdfirmas->State() == db::dsInsert)
            ibdfirmas->Cancel();
        throw;
    }
}

void TfrmMostraEmpresa::btnAlterarClick(classes::TComponent *)
{
    bool valido = false;
    const std::optional<QString> codigo = pedeCodigo(QStringLiteral("Altera dados da empresa"),
                                                     QStringLiteral("Digite o código da empresa a ser alterado"), valido);
    if (!codigo)
        return;
    FechaPainel painel{this};
    if (!valido)
        aviso(kInformeCodigo);
    FechaTabela closer{ibdfirmas};
    abreTabela();
    if (!ibdfirmas->Locate(kCodigo, *codigo))
        return;
    ibdfirmas->Edit();
    try {
        qCadEmpresa::frmCadEmpresa = new qCadEmpresa::TfrmCadEmpresa(vcl::Application());
        if (mostraCadastro(qCadEmpresa::frmCadEmpresa)) {
            ibdfirmas->Post();
            CarregaGrid();
        } else {
            ibdfirmas->Cancel();
        }
    } catch (...) {
        if (ibdfirmas->State() == db::dsEdit)
            ibdfirmas->Cancel();
        throw;
    }
}

void TfrmMostraEmpresa::btnExcluirClick(classes::TComponent *)
{
    bool valido = false;
    const std::optional<QString> codigo = pedeCodigo(QStringLiteral("Exclusão de Empresa"),
                                                     QStringLiteral("Digite o código da empresa a ser excluída"), valido);
    if (!codigo)
        return;
    FechaPainel painel{this};
    if (!valido)
        aviso(kInformeCodigo);
    FechaTabela closer{ibdfirmas};
    abreTabela();
    if (ibdfirmas->Locate(kCodigo, *codigo)) {
        const QString pergunta = QStringLiteral("Confirma a exclusção da empresa: ")
            + ibdfirmas->FieldByName(kCodigo)->AsString() + QStringLiteral(" - ")
            + ibdfirmas->FieldByName(kNome)->AsString();
        if (qFuncoes::MessageDlgBr(pergunta, vcl::mtConfirmation, vcl::mbYesNo, 0) != vcl::mrYes)
            return;
        ibdfirmas->Delete();
    }
    CarregaGrid();
}

// --- Printing ----------------------------------------------------------------------------

void TfrmMostraEmpresa::btnImpressaoClick(classes::TComponent *)
{
    if (qFuncoes::MessageDlgBr(QStringLiteral("Confirma a impressão do relatório?"), vcl::mtConfirmation, vcl::mbYesNo, 0)
        != vcl::mrYes)
        return;
    FechaPainel painel{this};
    TfrmMostraEmpresa *form = frmMostraEmpresa ? frmMostraEmpresa : this;
    auto memo = std::make_unique<vcl::TMemo>(nullptr);
    memo->SetVisible(false);
    memo->SetParent(form);
    memo->SetWordWrap(true);
    memo->SetFont(form->Font());
    memo->SetWidth(461);
    QStringList linhas;
    {
        FechaTabela closer{ibdfirmas};
        abreTabela();
        while (!ibdfirmas->Eof()) {
            memo->Add(ibdfirmas->FieldByName(kCodigo)->AsString() + QStringLiteral(" - ")
                      + ibdfirmas->FieldByName(kNome)->AsString() + QStringLiteral(" - ")
                      + ibdfirmas->FieldByName(QStringLiteral("cnpj_emp"))->AsString() + QStringLiteral(" - ")
                      + ibdfirmas->FieldByName(QStringLiteral("insc_emp"))->AsString());
            ibdfirmas->Next();
        }
    }
    linhas = memo->WrappedLines();
    memo.reset();
    ImpStrings(linhas);
}

void TfrmMostraEmpresa::ImpStrings(const QStringList &linhas)
{
    try {
        vcl::TPrinterText texto;
        texto.Rewrite();
        for (const QString &linha : linhas)
            texto.WriteLn(linha);
        texto.Close();
    } catch (const rtl::EInOutError &) {
        qFuncoes::MessageDlgBr(QStringLiteral("Erro na impressão do texto."), vcl::mtError,
                               vcl::TMsgDlgButtons(vcl::mbOK), 0);
    }
}

// --- Showing and leaving -------------------------------------------------------------------

void TfrmMostraEmpresa::FormCreate(classes::TComponent *)
{
    FechouFormulario = false;
    if (!AdsConnection1->ConnectPath().trimmed().isEmpty())
        Ativar();
}

void TfrmMostraEmpresa::FormShow(classes::TComponent *)
{
    btnSair->GravaKindPersonalizado(Fechar == QLatin1String("Tela") ? qbotoes2::qCancelar : qbotoes2::qFechar);
}

void TfrmMostraEmpresa::btnSairClick(classes::TComponent *)
{
    if (Fechar == QLatin1String("Programa"))
        FechouFormulario = true;
    Close();
}

void TfrmMostraEmpresa::FormClose(classes::TComponent *, vcl::TCloseAction &) { HabilitaOpcF3(false); }

} // namespace qMostraEmpresa
