#pragma once
// qMessageTime: the warning that closes itself after a number of seconds,
// shown by qFuncoes::MessageTime.
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "qBotoes.h"
#include "qvglobal.h"

#include <cstdint>

namespace qMessageTime {

/// The countdown warning: a message, the seconds counted against Limite,
/// "&Confirma" (1) and "   &Cancelar" (2). Once the count passes Limite the
/// form confirms itself. Its description is the package form "TfrmqMessageTime".
class QVUTEIS_EXPORT TfrmqMessageTime : public vcl::TForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfrmqMessageTime(classes::TComponent *owner = nullptr);
    ~TfrmqMessageTime() override;

    vcl::TPanel *Panel1 = nullptr;
    vcl::TPanel *Panel2 = nullptr;
    vcl::TLabel *Label1 = nullptr;
    vcl::TLabel *Label2 = nullptr;
    vcl::TLabel *Label3 = nullptr;
    qBotoes::TqBitBtn *qBitBtn1 = nullptr;
    qBotoes::TqBitBtn *qBitBtn2 = nullptr;
    vcl::TTimer *Timer1 = nullptr;
    /// Seconds after which the form confirms itself (60 after creation).
    int32_t Limite = 60;

public Q_SLOTS:
    /// Resets the count, starts the timer and sets Limite to 60.
    void FormCreate(classes::TComponent *Sender);
    /// One second: counts it, shows "nn (ll) segundos", confirms past Limite.
    void Timer1Timer(classes::TComponent *Sender);
    void qBitBtn1Click(classes::TComponent *Sender);
    void qBitBtn2Click(classes::TComponent *Sender);
};

/// The form the last call created (null once it is gone).
extern QVUTEIS_EXPORT TfrmqMessageTime *frmqMessageTime;
/// Seconds counted by the countdown form; 0 whenever one is created.
extern QVUTEIS_EXPORT int32_t tempo;

} // namespace qMessageTime
