/*
 * Builds the main window in code: a menu whose items carry a minimum access level in their Tag, a
 * title and hint text, and a status panel showing the chosen company, its folder and the current
 * level. AplicaNivel stores the level and hands it with the menu to ChecaMenus. MostraEmpresa
 * records the company folder that AbreClientes needs before it opens the customer form. Choosing a
 * company is left to the OnTrocaEmpresa callback, and the other items open qFuncoes dialogs or the
 * About screen.
 */
#include "FrmPrincipal.h"

#include "FrmClientes.h"
#include "qFuncoes.h"
#include "qFuncoesDialogs.h"

#include <QDir>

namespace demo {

QString NomeNivel(int nivel)
{
    switch (nivel) {
    case nivelOperador:
        return QStringLiteral("Operador");
    case nivelGerente:
        return QStringLiteral("Gerente");
    case nivelAdministrador:
        return QStringLiteral("Administrador");
    default:
        // Any value other than the three known levels is named "Desconhecido".
        return QStringLiteral("Desconhecido");
    }
}

vcl::TMenuItem *TfrmPrincipal::item(vcl::TMenuItem *parent, const QString &caption, int nivel,
                                    std::function<void()> action)
{
    auto *m = new vcl::TMenuItem(this);
    m->SetCaption(caption);
    // The Tag holds the lowest access level that sees the item, which ChecaMenus reads.
    m->SetTag(nivel);
    // Headers and the "-" separator come without an action and get no OnClick.
    if (action)
        m->OnClick = [action](classes::TComponent *) { action(); };
    parent->Add(m);
    return m;
}

TfrmPrincipal::TfrmPrincipal(classes::TComponent *owner) : vcl::TForm(owner)
{
    SetName(QStringLiteral("frmPrincipal"));
    SetCaption(QStringLiteral("qvdemo - Sistema de Demonstração"));
    SetClientSize(640, 400);
    SetPosition(vcl::poScreenCenter);

    // Menu: the Tag of each item is the lowest access level that sees it.
    MainMenu1 = new vcl::TMainMenu(this);
    vcl::TMenuItem *root = MainMenu1->Items();
    mnuCadastros = item(root, QStringLiteral("&Cadastros"), nivelOperador);
    mnuClientes = item(mnuCadastros, QStringLiteral("&Clientes..."), nivelOperador, [this] { AbreClientes(); });
    // This item needs Gerente level; with no OnTrocaEmpresa set, a click does nothing.
    mnuEmpresas = item(mnuCadastros, QStringLiteral("&Empresas..."), nivelGerente, [this] {
        if (OnTrocaEmpresa)
            OnTrocaEmpresa();
    });
    item(mnuCadastros, QStringLiteral("-"), nivelOperador);
    mnuSair = item(mnuCadastros, QStringLiteral("&Sair"), nivelOperador, [this] { Close(); });
    mnuUtilitarios = item(root, QStringLiteral("&Utilitários"), nivelOperador);
    mnuMensagens = item(mnuUtilitarios, QStringLiteral("&Mensagens e perguntas..."), nivelOperador,
                        [this] { MostraMensagens(); });
    mnuAvisoTempo = item(mnuUtilitarios, QStringLiteral("&Aviso com contagem..."), nivelOperador,
                         [this] { MostraAvisoTempo(); });
    mnuNivel = item(mnuUtilitarios, QStringLiteral("&Nível de acesso..."), nivelOperador, [this] { TrocaNivel(); });
    // Only Administrador level reaches the system settings.
    mnuConfiguracoes = item(mnuUtilitarios, QStringLiteral("C&onfigurações do sistema..."), nivelAdministrador,
                            [this] { MostraConfiguracoes(); });
    mnuAjuda = item(root, QStringLiteral("A&juda"), nivelOperador);
    mnuSobre = item(mnuAjuda, QStringLiteral("&Sobre o sistema..."), nivelOperador, [this] { ySobre1->MostraTela(); });
    SetMenu(MainMenu1);

    lblTitulo = new vcl::TLabel(this);
    lblTitulo->SetParent(this);
    lblTitulo->Font()->SetHeight(-24);
    lblTitulo->Font()->SetStyle(vcl::fsBold);
    lblTitulo->Font()->SetColor(vcl::clNavy);
    lblTitulo->SetBounds(24, 40, 0, 0);
    lblTitulo->SetCaption(QStringLiteral("Sistema de Demonstração"));
    lblDica = new vcl::TLabel(this);
    lblDica->SetParent(this);
    lblDica->SetAutoSize(false);
    lblDica->SetWordWrap(true);
    lblDica->SetBounds(24, 90, 590, 120);
    lblDica->SetCaption(QStringLiteral(
        "Use o menu Cadastros para lançar clientes da empresa escolhida ou trocar de empresa, "
        "Utilitários para ver as mensagens do sistema e mudar o nível de acesso, e Ajuda para "
        "as informações da versão.\r\rOs itens do menu aparecem conforme o nível de acesso: "
        "Operador, Gerente ou Administrador."));

    pnlStatus = new vcl::TPanel(this);
    pnlStatus->SetParent(this);
    pnlStatus->SetAlign(vcl::alBottom);
    pnlStatus->SetHeight(64);
    pnlStatus->SetBevelInner(vcl::bvLowered);
    pnlStatus->SetCaption(QString());
    auto statusLabel = [this](int top) {
        auto *l = new vcl::TLabel(this);
        l->SetParent(pnlStatus);
        l->SetBounds(10, top, 0, 0);
        return l;
    };
    lblEmpresa = statusLabel(8);
    lblEmpresa->Font()->SetStyle(vcl::fsBold);
    lblPasta = statusLabel(26);
    lblNivel = statusLabel(44);

    ySobre1 = new ySobre::TySobre(this);
    ySobre1->SetName(QStringLiteral("ySobre1"));
    ySobre1->SetInfoAutomatica(true);

    // Starts with no company and the lowest level, so the status labels are filled and the menu is
    // filtered before the form shows.
    MostraEmpresa(QString(), QString(), QString());
    AplicaNivel(nivelOperador);
    AfterConstruction();
}

void TfrmPrincipal::MostraEmpresa(const QString &codigo, const QString &nome, const QString &pasta)
{
    m_pasta = pasta;
    // An empty code means no company, and the window caption goes back to the plain title.
    if (codigo.isEmpty()) {
        lblEmpresa->SetCaption(QStringLiteral("Empresa: nenhuma escolhida"));
        SetCaption(QStringLiteral("qvdemo - Sistema de Demonstração"));
    } else {
        // The code is padded again to three digits: "12" gives "012", and text that is not a
        // number gives "000" through toInt.
        lblEmpresa->SetCaption(QStringLiteral("Empresa: ") + qFuncoes::StrZero(codigo.toInt(), 3, 0)
                               + QStringLiteral(" - ") + nome);
        SetCaption(QStringLiteral("qvdemo - ") + nome);
    }
    // An empty folder leaves only the prefix on the label.
    lblPasta->SetCaption(QStringLiteral("Pasta de dados: ") + QDir::toNativeSeparators(pasta));
}

void TfrmPrincipal::AplicaNivel(int nivel)
{
    m_nivel = nivel;
    // The level is narrowed to uint8_t for ChecaMenus; TrocaNivel only lets 1 to 3 through.
    qFuncoes::ChecaMenus(MainMenu1, uint8_t(nivel));
    // For example, level 2 shows "Nível de acesso: 2 (Gerente)".
    lblNivel->SetCaption(QStringLiteral("Nível de acesso: %1 (%2)").arg(nivel).arg(NomeNivel(nivel)));
}

void TfrmPrincipal::AbreClientes()
{
    // Without a company folder the form would have nowhere to write, so a warning is shown
    // instead.
    if (m_pasta.isEmpty()) {
        qFuncoes::MessageDlgBr(QStringLiteral("Escolha uma empresa antes de lançar clientes."), vcl::mtWarning,
                               vcl::TMsgDlgButtons(vcl::mbOK), 0);
        return;
    }
    // The form gets the company folder and runs modally; it is a local object, destroyed when this
    // method returns.
    TfrmClientes form(vcl::Application(), m_pasta);
    form.ShowModal();
}

void TfrmPrincipal::MostraMensagens()
{
    using namespace qFuncoes;
    if (!Confirma(QStringLiteral("Deseja ver as mensagens de exemplo do sistema?")))
        return;
    MessageDlgBr(QStringLiteral("Registro gravado com sucesso."), vcl::mtInformation,
                 vcl::TMsgDlgButtons(vcl::mbOK), 0);
    // The answer is kept for the summary shown at the end.
    const int r = MessageDlgBr(QStringLiteral("Relatório de clientes"),
                               QStringLiteral("Deseja imprimir ou visualizar o relatório?"), vcl::mtConfirmation,
                               vcl::TMsgDlgButtons(vcl::mbYes | vcl::mbNo | vcl::mbCancel));
    const QString nome = qImputBox(QStringLiteral("Consulta de cliente"),
                                   QStringLiteral("Digite o nome do cliente a ser pesquisado"), QString(), false);
    // mrYes gives Sim and mrNo gives Não; any other result, such as cancel, gives Cancelar.
    const QString escolha = r == vcl::mrYes ? QStringLiteral("Sim") : r == vcl::mrNo ? QStringLiteral("Não") : QStringLiteral("Cancelar");
    qShowMessage(QStringLiteral("Resposta do relatório: ") + escolha,
                 QStringLiteral("Nome digitado: ") + (nome.isEmpty() ? QStringLiteral("(nenhum)") : nome),
                 QStringLiteral("Fim das mensagens de exemplo."));
}

void TfrmPrincipal::MostraAvisoTempo()
{
    const int r = qFuncoes::MessageTime(30, QStringLiteral("A alteração do registro será cancelada."),
                                        QStringLiteral("Clique em cancelar para continuar editando"), true);
    // Only a result of 1 is reported as confirmed; any other value counts as cancelled.
    lblDica->SetCaption(r == 1 ? QStringLiteral("O aviso com contagem foi confirmado.")
                               : QStringLiteral("O aviso com contagem foi cancelado."));
}

void TfrmPrincipal::TrocaNivel()
{
    const QString resposta = qFuncoes::qImputBox(
        QStringLiteral("Nível de acesso"),
        QStringLiteral("Nível (1 Operador, 2 Gerente, 3 Administrador)"), QString::number(m_nivel), true);
    // An empty answer leaves the level as it was.
    if (resposta.isEmpty())
        return;
    bool ok = false;
    // The answer is trimmed first, so " 2 " is accepted. "4" or "x" is rejected, and the message
    // shows the raw answer.
    const int nivel = resposta.trimmed().toInt(&ok);
    if (!ok || nivel < nivelOperador || nivel > nivelAdministrador) {
        qFuncoes::MessageDlgBr(QStringLiteral("Nível de acesso inválido: ") + resposta, vcl::mtError,
                               vcl::TMsgDlgButtons(vcl::mbOK), 0);
        return;
    }
    AplicaNivel(nivel);
}

void TfrmPrincipal::MostraConfiguracoes()
{
    // Shows the data folder in native separators, the program name and the current level's name.
    qFuncoes::qShowMessage2(QStringLiteral("Configurações do sistema"),
                            QStringLiteral("Pasta de dados: ") + QDir::toNativeSeparators(PastaDados),
                            QStringLiteral("Programa: ") + qFuncoes::GetExeName(),
                            QStringLiteral("Nível de acesso: ") + NomeNivel(m_nivel));
}

} // namespace demo
