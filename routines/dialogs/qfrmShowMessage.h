#pragma once
// qfrmShowMessage: the stay-on-top notice of three or four centred lines
// shown by qFuncoes::qShowMessage and qFuncoes::qShowMessage2.
#include "Buttons.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "qvglobal.h"

namespace qfrmShowMessage {

/// The notice: four centred lines and a "&Fechar" button (Enter) that
/// closes it with 1. Its description is the package form "TfrmShowMessage".
class QVUTEIS_EXPORT TfrmShowMessage : public vcl::TForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfrmShowMessage(classes::TComponent *owner = nullptr);
    ~TfrmShowMessage() override;

    vcl::TStaticText *sMensagem1 = nullptr;
    vcl::TStaticText *sMensagem2 = nullptr;
    vcl::TStaticText *sMensagem3 = nullptr;
    vcl::TStaticText *sMensagem4 = nullptr;
    vcl::TBitBtn *qBotao = nullptr;

public Q_SLOTS:
    /// Blanks the first three lines.
    void FormCreate(classes::TComponent *Sender);
    /// Restores the application if minimised and brings it and the notice to the front.
    void FormActivate(classes::TComponent *Sender);
    /// Closes the notice with 1.
    void qBotaoClick(classes::TComponent *Sender);
};

/// The notice the last call created (null once it is gone).
extern QVUTEIS_EXPORT TfrmShowMessage *frmShowMessage;

} // namespace qfrmShowMessage
