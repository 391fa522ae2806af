#pragma once
// The demo's data-entry form: a customer of the chosen company, stored in
// CLIENTES.DBF in the company's folder.
#include "BtChkBox.h"
#include "CheckDoc.h"
#include "Enter.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "qDateEdit.h"
#include "qExEdit.h"
#include "qbotoes2.h"

#include <QString>

namespace demo {

class TfrmClientes : public vcl::TForm {
    Q_OBJECT

public:
    TfrmClientes(classes::TComponent *owner, const QString &companyDir);

    vcl::TPanel *pnlDados = nullptr;
    vcl::TPanel *pnlBotoes = nullptr;
    vcl::TLabel *lblCodigo = nullptr;
    qExEdit::TqExEdit *edtCodigo = nullptr;
    vcl::TLabel *lblNome = nullptr;
    vcl::TEdit *edtNome = nullptr;
    vcl::TLabel *lblNascimento = nullptr;
    qDateEdit::TqDateEdit *edtNascimento = nullptr;
    vcl::TLabel *lblDocumento = nullptr;
    CheckDoc::TCheckDocEdit *edtDocumento = nullptr;
    BtChkBox::TBitCheckBox *chkAtivo = nullptr;
    Enter::TZWEnter *navegador = nullptr;
    vcl::TLabel *lblTotal = nullptr;
    qbotoes2::TqBitBtn2 *btnGravar = nullptr;
    qbotoes2::TqBitBtn2 *btnCancelar = nullptr;
    qbotoes2::TqBitBtn2 *btnSair = nullptr;

    /// Checks the fields and stores the customer; false (after a message) when
    /// a field is wrong or the table cannot be written.
    bool Grava();
    /// Empties the fields and puts the focus on the first.
    void Limpa();

private:
    vcl::TLabel *label(const QString &caption, int top);
    void mostraTotal();
    int proximoCodigo() const;
    QString m_dir;
};

} // namespace demo
