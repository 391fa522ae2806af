#pragma once
// qCadEmpresa: the form that edits one record of the company table on
// behalf of the company list form.
#include "Forms.h"
#include "cxControls.h"
#include "cxDBEdit.h"
#include "qbotoes2.h"
#include "qvglobal.h"

namespace qCadEmpresa {

/// Code, status, name, trade name, CPF/CNPJ and state registration of the
/// record the list form has put in insert or edit state. The data controls
/// are bound to the list form's data source before the form is shown; the
/// form neither opens nor posts the table. CONFIRMA tells the list form
/// whether to post (true) or cancel. Its description is the package form
/// "TfrmCadEmpresa".
class QVUTEIS_EXPORT TfrmCadEmpresa : public vcl::TForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfrmCadEmpresa(classes::TComponent *owner = nullptr);
    ~TfrmCadEmpresa() override;

    vcl::TcxTabControl *tbContPrincipal = nullptr;
    vcl::TcxLabel *cxLabel1 = nullptr;
    vcl::TcxLabel *cxLabel2 = nullptr;
    vcl::TcxLabel *cxLabel3 = nullptr;
    vcl::TcxLabel *cxLabel4 = nullptr;
    vcl::TcxLabel *cxLabel5 = nullptr;
    vcl::TcxDBTextEdit *dbedtCodigo = nullptr;
    vcl::TcxDBTextEdit *dbedtNome = nullptr;
    vcl::TcxDBTextEdit *dbedtNomeFant = nullptr;
    vcl::TcxDBTextEdit *dbedtCpfCnpj = nullptr;
    vcl::TcxDBTextEdit *dbedtInscEst = nullptr;
    vcl::TcxDBRadioGroup *dbRadioStatus = nullptr;
    vcl::TcxTabControl *tbContBotoes = nullptr;
    qbotoes2::TqBitBtn2 *btn3 = nullptr;
    qbotoes2::TqBitBtn2 *btn4 = nullptr;

    /// True when the user confirmed the record; false otherwise.
    bool CONFIRMA = false;

public Q_SLOTS:
    /// Focus to the name, then CONFIRMA false.
    void FormActivate(classes::TComponent *Sender);
    /// The trade name becomes the name in capitals: always for a new
    /// company, for an altered one when the name changed in this visit or
    /// the trade name is empty.
    void dbedtNomeExit(classes::TComponent *Sender);
    /// Remembers the name as the user finds it, for dbedtNomeExit.
    void dbedtNomeEnter(classes::TComponent *Sender);
    /// CONFIRMA true, then closes.
    void btn3Click(classes::TComponent *Sender);
    /// CONFIRMA false, then closes.
    void btn4Click(classes::TComponent *Sender);

private:
    QString m_nomeAoEntrar;
};

/// The edit form in use (the list form creates and stores it; null once it is gone).
extern QVUTEIS_EXPORT TfrmCadEmpresa *frmCadEmpresa;

} // namespace qCadEmpresa
