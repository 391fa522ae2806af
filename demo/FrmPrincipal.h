#pragma once
// The demo's main window: a menu whose items follow the user's access level,
// the chosen company in a status panel, and the about component.
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "ySobre.h"

#include <QString>
#include <functional>

namespace demo {

/// Access levels of the demo's users (menu item Tags).
enum Nivel : uint8_t { nivelOperador = 1, nivelGerente = 2, nivelAdministrador = 3 };
QString NomeNivel(int nivel);

class TfrmPrincipal : public vcl::TForm {
    Q_OBJECT

public:
    explicit TfrmPrincipal(classes::TComponent *owner);

    /// Shows the company and its folder in the caption and the status panel.
    void MostraEmpresa(const QString &codigo, const QString &nome, const QString &pasta);
    /// Applies an access level to the menu (ChecaMenus) and the status panel.
    void AplicaNivel(int nivel);
    int NivelAtual() const { return m_nivel; }
    QString PastaEmpresa() const { return m_pasta; }

    vcl::TMainMenu *MainMenu1 = nullptr;
    vcl::TMenuItem *mnuCadastros = nullptr;
    vcl::TMenuItem *mnuClientes = nullptr;
    vcl::TMenuItem *mnuEmpresas = nullptr;
    vcl::TMenuItem *mnuSair = nullptr;
    vcl::TMenuItem *mnuUtilitarios = nullptr;
    vcl::TMenuItem *mnuMensagens = nullptr;
    vcl::TMenuItem *mnuAvisoTempo = nullptr;
    vcl::TMenuItem *mnuNivel = nullptr;
    vcl::TMenuItem *mnuConfiguracoes = nullptr;
    vcl::TMenuItem *mnuAjuda = nullptr;
    vcl::TMenuItem *mnuSobre = nullptr;
    vcl::TPanel *pnlStatus = nullptr;
    vcl::TLabel *lblEmpresa = nullptr;
    vcl::TLabel *lblPasta = nullptr;
    vcl::TLabel *lblNivel = nullptr;
    vcl::TLabel *lblTitulo = nullptr;
    vcl::TLabel *lblDica = nullptr;
    ySobre::TySobre *ySobre1 = nullptr;

    /// Actions the application plugs in (the company list, the data folder).
    std::function<void()> OnTrocaEmpresa;
    QString PastaDados;

    void AbreClientes();
    void MostraMensagens();
    void MostraAvisoTempo();
    void TrocaNivel();
    void MostraConfiguracoes();

private:
    vcl::TMenuItem *item(vcl::TMenuItem *parent, const QString &caption, int nivel,
                         std::function<void()> action = {});
    int m_nivel = nivelOperador;
    QString m_pasta;
};

} // namespace demo
