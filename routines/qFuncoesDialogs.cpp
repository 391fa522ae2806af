// qFuncoes: message, confirmation and input dialogs.
#include "qFuncoesDialogs.h"

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "MessageBox.h"
#include "StdCtrls.h"
#include "qFrmImputBox.h"
#include "qMessageTime.h"
#include "qfrmShowMessage.h"

#include <QFileInfo>
#include <memory>

namespace qFuncoes {

namespace {

using vcl::TMsgDlgButtons;

/// Extra width of the dialog, and shift of the buttons to the right, for
/// each button widened to WideButton.
constexpr int WideButtonGrowth = 37;
constexpr int WideButton = 100;

const TMsgDlgButtons PrintModeButtons(vcl::mbYes | vcl::mbNo | vcl::mbCancel | vcl::mbIgnore);
const TMsgDlgButtons OrderModeButtons(vcl::mbYes | vcl::mbNo | vcl::mbCancel | vcl::mbAbort);
const TMsgDlgButtons ModeButtons(vcl::mbYes | vcl::mbNo | vcl::mbCancel);

enum class Mode { Normal, Print, Order };

/// Portuguese caption of a button by its modal result; a null string keeps
/// the platform's caption.
QString buttonCaption(vcl::TModalResult result, bool accelerators, Mode mode)
{
    const auto accel = [accelerators](const char16_t *withAmp) {
        const QString s = QString::fromUtf16(withAmp);
        return accelerators ? s : QString(s).remove(QLatin1Char('&'));
    };
    switch (result) {
    case vcl::mrYes:
        if (mode == Mode::Print)
            return QStringLiteral("Imprimir");
        if (mode == Mode::Order)
            return QStringLiteral("Intermediário");
        return accel(u"&Sim");
    case vcl::mrNo:
        if (mode == Mode::Print)
            return QStringLiteral("Visualizar");
        if (mode == Mode::Order)
            return QStringLiteral("Seqüencial");
        return accel(u"&Não");
    case vcl::mrOk: return accel(u"&Ok");
    case vcl::mrCancel: return accel(u"&Cancelar");
    case vcl::mrAbort: return accel(u"&Abortar");
    case vcl::mrRetry: return accel(u"&Repetir");
    case vcl::mrIgnore: return accel(u"&Ignorar");
    case vcl::mrAll: return accel(u"&Todos");
    case vcl::mrNoToAll: return QStringLiteral("Não para todos");
    case vcl::mrYesToAll: return QStringLiteral("Sim para todos");
    case vcl::mrNone: return QStringLiteral("Nenhum");
    default: return QString();
    }
}

bool isWideCaption(const QString &caption)
{
    return caption == QStringLiteral("Não para todos") || caption == QStringLiteral("Sim para todos")
        || caption == QStringLiteral("Intermediário");
}

/// Makes `button` WideButton pixels wide, the dialog WideButtonGrowth wider,
/// and moves every push button that lies to its right by the same amount,
/// so that no two buttons overlap.
void widen(vcl::TForm *dialog, vcl::TButton *button)
{
    const int left = button->Left();
    button->SetWidth(WideButton);
    dialog->SetWidth(dialog->Width() + WideButtonGrowth);
    for (int i = 0; i < dialog->ComponentCount(); ++i) {
        auto *other = qobject_cast<vcl::TButton *>(dialog->Components(i));
        if (other && other != button && other->Left() > left)
            other->SetLeft(other->Left() + WideButtonGrowth);
    }
}

/// Relabels the push buttons of a standard message dialog, in creation order.
void translateButtons(vcl::TForm *dialog, bool accelerators, Mode mode)
{
    for (int i = 0; i < dialog->ComponentCount(); ++i) {
        auto *button = qobject_cast<vcl::TButton *>(dialog->Components(i));
        if (!button)
            continue;
        const QString caption = buttonCaption(button->ModalResult(), accelerators, mode);
        if (caption.isNull())
            continue;
        button->SetCaption(caption);
        if (isWideCaption(caption))
            widen(dialog, button);
    }
}

uint16_t showDialog(vcl::TForm *dialog) { return uint16_t(dialog->ShowModal()); }

QString typeTitle(vcl::TMsgDlgType type)
{
    switch (type) {
    case vcl::mtWarning: return QStringLiteral("Atenção");
    case vcl::mtError: return QStringLiteral("Erro");
    case vcl::mtInformation: return QStringLiteral("Informação");
    case vcl::mtConfirmation: return QStringLiteral("Confirmação");
    case vcl::mtCustom: return QStringLiteral("Personalisada");
    default: return QString();
    }
}

} // namespace

uint16_t MessageDlgBr(const QString &Msg, vcl::TMsgDlgType AType, vcl::TMsgDlgButtons AButtons, int)
{
    return MessageDlgBr(typeTitle(AType), Msg, AType, AButtons);
}

uint16_t MessageDlgBr(const QString &Titulo, const QString &Msg, vcl::TMsgDlgType AType,
                      vcl::TMsgDlgButtons AButtons)
{
    if (!AButtons)
        AButtons = vcl::mbOK;
    std::unique_ptr<vcl::TForm> dialog(vcl::CreateMessageDialog(Msg, AType, AButtons));
    translateButtons(dialog.get(), true, Mode::Normal);
    dialog->SetCaption(Titulo);
    vcl::TApplication *app = vcl::Application();
    if (app->Minimized())
        app->Restore();
    app->BringToFront();
    dialog->BringToFront();
    dialog->SetFormStyle(vcl::fsStayOnTop);
    return showDialog(dialog.get());
}

uint16_t MessageDlgBr(const QString &Figura, const QString &Titulo, const QString &Msg, vcl::TMsgDlgType AType,
                      vcl::TMsgDlgButtons AButtons)
{
    if (!AButtons)
        AButtons = vcl::mbOK;
    Mode mode = Mode::Normal;
    if (AButtons == PrintModeButtons)
        mode = Mode::Print;
    else if (AButtons == OrderModeButtons)
        mode = Mode::Order;
    if (mode != Mode::Normal)
        AButtons = ModeButtons;
    std::unique_ptr<vcl::TForm> dialog(vcl::CreateMessageDialog(Msg, AType, AButtons));
    translateButtons(dialog.get(), false, mode);
    for (int i = 0; i < dialog->ComponentCount(); ++i) {
        auto *image = qobject_cast<vcl::TImage *>(dialog->Components(i));
        if (image && QFileInfo(Figura).isFile())
            image->Picture()->LoadFromFile(Figura);
    }
    dialog->SetCaption(Titulo);
    return showDialog(dialog.get());
}

bool Confirma(const QString &Msg)
{
    return MessageDlgBr(Msg, vcl::mtConfirmation, vcl::mbYesNo, 0) == vcl::mrYes;
}

bool Confirma1(const QString &Msg)
{
    return vcl::MessageDlg(Msg, vcl::mtConfirmation, TMsgDlgButtons(vcl::mbYes | vcl::mbOK), 0) == vcl::mrYes;
}

bool Mensagem(const QString &Msg)
{
    vcl::ShowMessage(Msg);
    return true;
}

namespace {

void showNotice(const QString &l1, const QString &l2, const QString &l3, const QString *l4)
{
    using qfrmShowMessage::frmShowMessage;
    frmShowMessage = new qfrmShowMessage::TfrmShowMessage(vcl::Application());
    vcl::TForm *form = frmShowMessage;
    try {
        frmShowMessage->sMensagem1->SetCaption(l1);
        frmShowMessage->sMensagem2->SetCaption(l2);
        frmShowMessage->sMensagem3->SetCaption(l3);
        if (l4)
            frmShowMessage->sMensagem4->SetCaption(*l4);
        form->ShowModal();
    } catch (...) {
        form->Release();
        throw;
    }
    form->Release();
}

} // namespace

void qShowMessage(const QString &Linha1, const QString &Linha2, const QString &Linha3)
{
    showNotice(Linha1, Linha2, Linha3, nullptr);
}

void qShowMessage2(const QString &Linha1, const QString &Linha2, const QString &Linha3, const QString &Linha4)
{
    showNotice(Linha1, Linha2, Linha3, &Linha4);
}

QString qImputBox(const QString &Titulo, const QString &Prompt, const QString &Texto, bool SelecionaTudo)
{
    using qFrmImputBox::FrmImputBox;
    FrmImputBox = new qFrmImputBox::TFrmImputBox(vcl::Application());
    qFrmImputBox::TFrmImputBox *form = FrmImputBox;
    QString result;
    try {
        form->SetCaption(Titulo);
        form->sPrompt->SetCaption(Prompt);
        form->sTexto->SetText(Texto);
        form->sTexto->SetAutoSelect(SelecionaTudo);
        if (!SelecionaTudo)
            form->sTexto->SetSelStart(int(Texto.size()));
        if (form->ShowModal() == vcl::mrOk)
            result = form->sTexto->Text();
    } catch (...) {
        form->Release();
        throw;
    }
    form->Release();
    return result;
}

int MessageTime(int Limite, const QString &Texto, const QString &Dica, bool MostraCancelar)
{
    using qMessageTime::frmqMessageTime;
    frmqMessageTime = new qMessageTime::TfrmqMessageTime(vcl::Application());
    qMessageTime::TfrmqMessageTime *form = frmqMessageTime;
    int result = vcl::mrNone;
    try {
        form->Label1->SetCaption(Texto);
        form->Label3->SetCaption(Dica);
        form->Limite = Limite;
        if (!MostraCancelar) {
            form->qBitBtn2->SetVisible(false);
            form->qBitBtn1->SetLeft(176);
            form->qBitBtn1->SetTop(18);
        }
        form->ShowModal();
        result = form->ModalResult();
    } catch (...) {
        form->Release();
        throw;
    }
    form->Release();
    return result;
}

} // namespace qFuncoes
