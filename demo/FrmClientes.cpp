/*
 * Builds the customer-entry form in code: a data panel with code, name, birth date, document and
 * active fields, a button panel and a total label. Several editors check their input on exit.
 * Grava checks every field again before writing one customer through GravaCliente into the company
 * folder given to the constructor, and Limpa then empties the form for the next entry. The number
 * of stored customers, read by ContaClientes, fills the total label and also suggests the next
 * code.
 */
#include "FrmClientes.h"

#include "DemoData.h"
#include "Exceptions.h"
#include "Mask.h"
#include "qFuncoes.h"
#include "qFuncoesDialogs.h"

namespace demo {

vcl::TLabel *TfrmClientes::label(const QString &caption, int top)
{
    auto *l = new vcl::TLabel(this);
    l->SetParent(pnlDados);
    // The label sits 3 pixels lower than its field at the same top, so the caption lines up with
    // the field's text.
    l->SetBounds(16, top + 3, 0, 0);
    l->SetCaption(caption);
    return l;
}

TfrmClientes::TfrmClientes(classes::TComponent *owner, const QString &companyDir)
    : vcl::TForm(owner), m_dir(companyDir)
{
    SetName(QStringLiteral("frmClientes"));
    SetCaption(QStringLiteral("Cadastro de Clientes"));
    SetBorderStyle(vcl::bsSingle);
    // Only the system menu is kept, so there are no minimize or maximize icons.
    SetBorderIcons(vcl::TBorderIcons(vcl::biSystemMenu));
    SetClientSize(520, 300);
    SetPosition(vcl::poScreenCenter);

    pnlBotoes = new vcl::TPanel(this);
    pnlBotoes->SetParent(this);
    pnlBotoes->SetAlign(vcl::alBottom);
    pnlBotoes->SetHeight(60);
    pnlBotoes->SetBevelInner(vcl::bvLowered);
    pnlBotoes->SetCaption(QString());
    pnlDados = new vcl::TPanel(this);
    pnlDados->SetParent(this);
    pnlDados->SetAlign(vcl::alClient);
    pnlDados->SetBevelInner(vcl::bvLowered);
    pnlDados->SetCaption(QString());

    lblCodigo = label(QStringLiteral("Código:"), 20);
    edtCodigo = new qExEdit::TqExEdit(this);
    edtCodigo->SetParent(pnlDados);
    edtCodigo->SetBounds(130, 20, 100, 21);
    // The 6 matches the CODIGO field size in CLIENTES.DBF.
    edtCodigo->SetMaxLength(6);
    edtCodigo->SetHintBtn(QStringLiteral("Próximo código livre"));
    // The button writes the count plus one: with 4 customers stored, the field becomes "5".
    edtCodigo->OnBtnClick = [this](classes::TComponent *) { edtCodigo->SetText(QString::number(proximoCodigo())); };
    // The code takes digits only.
    edtCodigo->OnKeyPress = [](classes::TComponent *, QChar &key) {
        // Control characters below 32, such as backspace, pass through. Any other non-digit is
        // cancelled by setting the key to null, and a beep follows.
        if (key.unicode() >= 32 && (key < QLatin1Char('0') || key > QLatin1Char('9'))) {
            key = QChar();
            vcl::MessageBeep();
        }
    };
    lblNome = label(QStringLiteral("Nome:"), 52);
    edtNome = new vcl::TEdit(this);
    edtNome->SetParent(pnlDados);
    edtNome->SetBounds(130, 52, 360, 21);
    // The 50 matches the NOME field size.
    edtNome->SetMaxLength(50);
    lblNascimento = label(QStringLiteral("Data de nascimento:"), 84);
    edtNascimento = new qDateEdit::TqDateEdit(this);
    edtNascimento->SetParent(pnlDados);
    edtNascimento->SetBounds(130, 84, 110, 21);
    // An incomplete or impossible birth date is not completed from today: it
    // keeps the focus, and says why.
    edtNascimento->SetAssumeDefault(false);
    edtNascimento->OnDateError = [this](classes::TComponent *) {
        // The text is selected before the throw so that the user types over the wrong date.
        edtNascimento->SelectAll();
        throw rtl::Exception(QStringLiteral("Data inválida."));
    };
    // CPF or CNPJ, told apart by the number of digits; checked on leaving.
    lblDocumento = label(QStringLiteral("CPF/CNPJ:"), 116);
    edtDocumento = new CheckDoc::TCheckDocEdit(this);
    edtDocumento->SetParent(pnlDados);
    edtDocumento->SetMode(CheckDoc::moAutoDetect);
    edtDocumento->SetText(QString()); // no mask now: drop the CPF mask's blank picture
    edtDocumento->SetBounds(130, 116, 150, 21);
    // An invalid number keeps the focus (the control lets it go by default).
    edtDocumento->SetOptions(edtDocumento->Options() & ~CheckDoc::TCheckDocOptions(CheckDoc::opAllowInvalidExit));
    edtDocumento->SetInvalidCPFMessage(QStringLiteral("CPF inválido."));
    edtDocumento->SetInvalidCGCMessage(QStringLiteral("CNPJ inválido."));
    chkAtivo = new BtChkBox::TBitCheckBox(this);
    chkAtivo->SetParent(pnlDados);
    chkAtivo->SetCaption(QStringLiteral("Cliente &ativo"));
    chkAtivo->SetBounds(130, 150, 120, 17);
    chkAtivo->SetChecked(true);
    // Enter moves from field to field, and the focused field is coloured.
    navegador = new Enter::TZWEnter(this);
    navegador->SetFocusEnabled(true);
    // The code's button edit, the document edit and the check box are no
    // classes the navigator knows by itself.
    navegador->SetClassList(navegador->ClassList() << QStringLiteral("TqExEdit") << QStringLiteral("TCheckDocEdit")
                                                   << QStringLiteral("TBitCheckBox"));

    lblTotal = new vcl::TLabel(this);
    lblTotal->SetParent(pnlDados);
    lblTotal->SetBounds(16, 200, 0, 0);

    // Each button is 90x44 at y = 8, and the left positions given below are 100 pixels apart.
    auto button = [this](qbotoes2::TKindPersonalizado kind, int left) {
        auto *b = new qbotoes2::TqBitBtn2(this);
        b->SetParent(pnlBotoes);
        b->GravaKindPersonalizado(kind);
        b->SetBounds(left, 8, 90, 44);
        return b;
    };
    btnGravar = button(qbotoes2::qGravar, 115);
    btnCancelar = button(qbotoes2::qCancelar, 215);
    btnSair = button(qbotoes2::qSair, 315);
    // The form is cleared only after a successful write; a failure keeps the entered data for
    // correcting.
    btnGravar->OnClick = [this](classes::TComponent *) {
        if (Grava())
            Limpa();
    };
    btnCancelar->OnClick = [this](classes::TComponent *) { Limpa(); };
    btnSair->OnClick = [this](classes::TComponent *) { Close(); };

    mostraTotal();
    SetActiveControl(edtCodigo);
    AfterConstruction();
}

int TfrmClientes::proximoCodigo() const
{
    try {
        // Count plus one: an empty or missing table gives 1, and so does any exception.
        return ContaClientes(m_dir) + 1;
    } catch (const std::exception &) {
        return 1;
    }
}

void TfrmClientes::mostraTotal()
{
    int n = 0;
    try {
        // A read error shows 0 instead of raising, which also keeps the constructor from failing.
        n = ContaClientes(m_dir);
    } catch (const std::exception &) {
        n = 0;
    }
    lblTotal->SetCaption(QStringLiteral("Clientes gravados nesta empresa: %1").arg(n));
}

bool TfrmClientes::Grava()
{
    // Shows the warning, focuses the field when it can take focus, and returns false, so each
    // check is a single return.
    auto erro = [](const QString &msg, vcl::TWinControl *campo) {
        qFuncoes::MessageDlgBr(msg, vcl::mtWarning, vcl::TMsgDlgButtons(vcl::mbOK), 0);
        if (campo && campo->CanFocus())
            campo->SetFocus();
        return false;
    };
    const QString codigo = qFuncoes::AllTrim(edtCodigo->Text());
    bool numero = false;
    const int n = codigo.toInt(&numero);
    // The code must parse as a positive integer: "007" is accepted as 7, while "", "0" and "abc"
    // are rejected.
    if (!numero || n <= 0)
        return erro(QStringLiteral("Informe o código do cliente (um número maior que zero)."), edtCodigo);
    const QString nome = qFuncoes::AllTrim(edtNome->Text());
    if (nome.isEmpty())
        return erro(QStringLiteral("Informe o nome do cliente."), edtNome);
    // An empty date is allowed; anything else must be a valid date once formatted.
    const QString data = edtNascimento->FormatStrDate(edtNascimento->Text());
    if (!qDateEdit::TqDateEdit::IsEmptyDate(data) && !edtNascimento->IsValidDate(data))
        return erro(QStringLiteral("Informe uma data de nascimento válida, ou deixe o campo em branco."), edtNascimento);
    Cliente c;
    // The code is stored padded to six places: 7 becomes "000007".
    c.codigo = qFuncoes::StrZero(n, 6, 0);
    c.nome = nome;
    // Without a date, nascimento stays empty, as the Cliente field allows.
    if (edtNascimento->GetDateValue() != qDateEdit::EmptyDate)
        c.nascimento = edtNascimento->GetDateText();
    c.documento = qFuncoes::AllTrim(edtDocumento->Text());
    // Blank, or a valid CPF or CNPJ, whatever the focus did.
    CheckDoc::TCheckDoc documento;
    documento.SetMode(CheckDoc::moAutoDetect);
    documento.SetInput(c.documento);
    if (!c.documento.isEmpty() && !documento.Result())
        return erro(QStringLiteral("Informe um CPF ou CNPJ válido, ou deixe o campo em branco."), edtDocumento);
    // A non-empty document is stored in the checker's Output form rather than as typed.
    if (!c.documento.isEmpty())
        c.documento = documento.Output();
    c.ativo = chkAtivo->Checked();
    try {
        GravaCliente(m_dir, c);
    } catch (const std::exception &e) {
        // A null field means a write error moves no focus; the exception text is appended to the
        // message.
        return erro(QStringLiteral("O cliente não pôde ser gravado: ") + QString::fromUtf8(e.what()), nullptr);
    }
    // The total is refreshed only after the customer was written.
    mostraTotal();
    return true;
}

void TfrmClientes::Limpa()
{
    edtCodigo->SetText(QString());
    edtNome->SetText(QString());
    // The date is cleared through its value rather than through its text.
    edtNascimento->SetDateValue(qDateEdit::EmptyDate);
    edtDocumento->SetText(QString());
    // Active goes back to checked, as the constructor set it.
    chkAtivo->SetChecked(true);
    if (edtCodigo->CanFocus())
        edtCodigo->SetFocus();
}

} // namespace demo
