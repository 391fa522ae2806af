#pragma once
// qMostraEmpresa: the company list, through which the user chooses the
// company to work on and keeps the company register FIRMAS.DAT.
#include "AdsTable.h"
#include "DataSource.h"
#include "Forms.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "StringList.h"
#include "cxControls.h"
#include "dxStatusBar.h"
#include "qbotoes2.h"
#include "qvglobal.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qCadEmpresa {
class TfrmCadEmpresa;
}

namespace qMostraEmpresa {

/// Lists the active companies of FIRMAS.DAT (in the folder AdsConnection1
/// points at), finds one by code (F4, keypad digits) or name (letters, F5),
/// and on F3 opens the panel that registers, alters, deletes and prints
/// companies. Choosing a company (Enter, double click, btnConfirma) sets
/// FirmaAtual, NomeEmpresaAtual and sdir, makes sure the company's folder
/// exists and closes with modal result 1. Its description is the package
/// form "TfrmMostraEmpresa".
class QVUTEIS_EXPORT TfrmMostraEmpresa : public vcl::TForm {
    Q_OBJECT

public:
    /// Reads the form; the first instance is stored in frmMostraEmpresa.
    Q_INVOKABLE explicit TfrmMostraEmpresa(classes::TComponent *owner = nullptr);
    ~TfrmMostraEmpresa() override;

    db::TAdsConnection *AdsConnection1 = nullptr;
    db::TAdsTable *ibdfirmas = nullptr;
    db::TDataSource *dsFirmas = nullptr;
    vcl::TcxTabControl *tbContSuperior = nullptr;
    vcl::TLabel *lbl1 = nullptr;
    vcl::TEdit *edtNomeEmpresa = nullptr;
    vcl::TStringGrid *StringGrid1 = nullptr;
    vcl::TcxTabControl *tbContInferior = nullptr;
    qbotoes2::TqBitBtn2 *btnConfirma = nullptr;
    qbotoes2::TqBitBtn2 *btnSair = nullptr;
    vcl::TdxStatusBar *dxStatusBar1 = nullptr;
    vcl::TcxTabControl *tbContBotoes = nullptr;
    qbotoes2::TqBitBtn2 *btnIncluir = nullptr;
    qbotoes2::TqBitBtn2 *btnAlterar = nullptr;
    qbotoes2::TqBitBtn2 *btnExcluir = nullptr;
    qbotoes2::TqBitBtn2 *btnImpressao = nullptr;
    qbotoes2::TqBitBtn2 *btnFechar = nullptr;

    /// Code of the current company as a plain integer ("7" for 007).
    QString FirmaAtual;
    /// Name of the current company as the grid shows it.
    QString NomeEmpresaAtual;
    /// Folder of the company chosen.
    QString sdir;
    /// Exit mode: "Tela" (the exit button cancels), "Programa" (leaving
    /// sets FechouFormulario) or anything else (the exit button closes).
    QString Fechar;
    /// True once the user left through btnSair in the "Programa" mode.
    bool FechouFormulario = false;
    // Carried for the application; the form does not use them.
    QString Caminho;
    QString RetornaNovoBD;
    QString CPFCNPFEmpr;
    classes::TStringList *Script1 = nullptr;
    classes::TStringList *Script2 = nullptr;
    bool eraExclusao = false;
    bool FIndice_CDX = false;

    /// Loads the list: opens the table on tag "FIRMAS", fills the grid and
    /// closes the table again (also when an error passes).
    void Ativar();
    /// Refills the grid from the open table: a heading row ("Código",
    /// "Nome") and one row per record whose status is not "I".
    void CarregaGrid();
    /// Sets the look-and-feel of the strips, the options panel and the status bar.
    void mudaStilo(vcl::TcxLookAndFeelKind kind);
    /// "0" to "9" for the keypad keys VK_NUMPAD0 to VK_NUMPAD9, else an empty string.
    QString RetornaNumero(vcl::word Key) const;
    /// Shows (true) or hides the options panel; the grid and the top strip
    /// are disabled while it shows.
    void HabilitaOpcF3(bool mostra);
    /// Prints the lines as a plain-text job on the printer; an input/output
    /// error shows "Erro na impressão do texto.".
    void ImpStrings(const QStringList &linhas);
    /// Binds the data controls of an edit form to dsFirmas.
    void CorrigeBugDataSource(qCadEmpresa::TfrmCadEmpresa *form);
    /// Folder of a company: the data folder and "firma" with the code as a plain integer.
    QString PastaEmpresa(int codigo) const;

public Q_SLOTS:
    void FormCreate(classes::TComponent *Sender);
    void FormShow(classes::TComponent *Sender);
    void FormActivate(classes::TComponent *Sender);
    void FormClose(classes::TComponent *Sender, vcl::TCloseAction &Action);
    void FormKeyDown(classes::TComponent *Sender, vcl::word &Key, vcl::TShiftState Shift);
    void StringGrid1SelectCell(classes::TComponent *Sender, int ACol, int ARow, bool &CanSelect);
    void StringGrid1DblClick(classes::TComponent *Sender);
    void StringGrid1KeyDown(classes::TComponent *Sender, vcl::word &Key, vcl::TShiftState Shift);
    void btnConfirmaClick(classes::TComponent *Sender);
    void btnSairClick(classes::TComponent *Sender);
    void btnIncluirClick(classes::TComponent *Sender);
    void btnAlterarClick(classes::TComponent *Sender);
    void btnExcluirClick(classes::TComponent *Sender);
    void btnImpressaoClick(classes::TComponent *Sender);
    void btnFecharClick(classes::TComponent *Sender);

private:
    void escolhe();
    void linhaAtual(int row);
    void pesquisaCodigo(const QString &texto, bool selecionaTudo);
    void pesquisaNome(const QString &texto);
    void abreTabela();
    void criaPasta(const QString &pasta) const;
    bool mostraCadastro(qCadEmpresa::TfrmCadEmpresa *form);
    QString codigoDigitado(const QString &resposta, bool &valido) const;
    /// Asks for a company code; none when the answer is blank. `valido`
    /// tells whether it was an integer (then written with three digits).
    std::optional<QString> pedeCodigo(const QString &titulo, const QString &prompt, bool &valido) const;
};

/// The list form in use.
extern QVUTEIS_EXPORT TfrmMostraEmpresa *frmMostraEmpresa;

} // namespace qMostraEmpresa
