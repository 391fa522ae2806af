#pragma once
// qFuncoes: message, confirmation and input dialogs, worded in Brazilian
// Portuguese. Every routine shows its dialog modally, returns once it has
// closed and frees it on every path; exceptions reach the caller.
#include "UITypes.h"
#include "qvglobal.h"

#include <QString>
#include <cstdint>

namespace qFuncoes {

/// The standard message dialog with Portuguese title and buttons. The title
/// follows the type: "Atenção", "Erro", "Informação", "Confirmação",
/// "Personalisada" (empty for any other type). The help context is ignored.
/// Returns the modal result (6 Sim, 7 Não, 1 Ok, 2 Cancelar or the close box ...).
QVUTEIS_EXPORT uint16_t MessageDlgBr(const QString &Msg, vcl::TMsgDlgType AType, vcl::TMsgDlgButtons AButtons,
                                     int HelpCtx);
/// As above with a title of the caller's. An empty set shows "&Ok". The
/// buttons read "&Sim", "&Não", "&Ok", "&Cancelar", "&Abortar", "&Repetir",
/// "&Ignorar", "&Todos", "Não para todos", "Sim para todos" (these two 100
/// pixels wide, each making the dialog 37 pixels wider) and "Nenhum" (the
/// Help button, which closes nothing). The application is restored and
/// brought to the front, and the dialog stays on top.
QVUTEIS_EXPORT uint16_t MessageDlgBr(const QString &Titulo, const QString &Msg, vcl::TMsgDlgType AType,
                                     vcl::TMsgDlgButtons AButtons);
/// As above without accelerators, showing the picture at `Figura` (when a
/// file is there) in place of the type's icon, unscaled in its 32 by 32 box.
/// Two sets choose a mode with three buttons: {Yes, No, Cancel, Ignore} the
/// print mode ("Imprimir" 6, "Visualizar" 7, "Cancelar" 2) and {Yes, No,
/// Cancel, Abort} the order mode ("Intermediário" 6, 100 pixels wide,
/// "Seqüencial" 7, "Cancelar" 2). A file that is no picture raises
/// vcl::EInvalidGraphic. Neither restored, nor brought to the front, nor on top.
QVUTEIS_EXPORT uint16_t MessageDlgBr(const QString &Figura, const QString &Titulo, const QString &Msg,
                                     vcl::TMsgDlgType AType, vcl::TMsgDlgButtons AButtons);

/// "Confirmação" with "&Sim" (Enter) and "&Não" (Esc): true for "&Sim".
QVUTEIS_EXPORT bool Confirma(const QString &Msg);
/// The platform's own confirmation with Yes and OK, untranslated: true for Yes.
QVUTEIS_EXPORT bool Confirma1(const QString &Msg);
/// The platform's plain message box with the application's title; true.
QVUTEIS_EXPORT bool Mensagem(const QString &Msg);

/// A stay-on-top notice of three (qShowMessage) or four centred lines,
/// closed by "&Fechar" (Enter) or the close box.
QVUTEIS_EXPORT void qShowMessage(const QString &Linha1, const QString &Linha2, const QString &Linha3);
QVUTEIS_EXPORT void qShowMessage2(const QString &Linha1, const QString &Linha2, const QString &Linha3,
                                  const QString &Linha4);

/// A one-line input box titled `Titulo`, prompting `Prompt`, holding
/// `Texto`. With `SelecionaTudo` the text is selected whenever the edit gets
/// the focus, otherwise the caret stands after it. Returns the text typed
/// when closed with OK (Enter), else an empty string.
QVUTEIS_EXPORT QString qImputBox(const QString &Titulo, const QString &Prompt, const QString &Texto,
                                 bool SelecionaTudo);

/// The warning "Atenção" showing `Texto` and `Dica`, counting seconds up to
/// `Limite`; past it the form confirms itself. Without `MostraCancelar`
/// only the confirm button shows. Returns 1 (confirmed or time out) or 2
/// (cancelled, or closed from the keyboard).
QVUTEIS_EXPORT int MessageTime(int Limite, const QString &Texto, const QString &Dica, bool MostraCancelar);

} // namespace qFuncoes
