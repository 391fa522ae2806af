#pragma once
// qFrmImputBox: the one-line input box shown by qFuncoes::qImputBox.
#include "Buttons.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "qvglobal.h"

namespace qFrmImputBox {

/// A prompt, an edit and OK (Enter, 1) / "Cancelar" (Esc, 2). Its
/// description is the package form "TFrmImputBox".
class QVUTEIS_EXPORT TFrmImputBox : public vcl::TForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrmImputBox(classes::TComponent *owner = nullptr);
    ~TFrmImputBox() override;

    vcl::TLabel *sPrompt = nullptr;
    vcl::TEdit *sTexto = nullptr;
    vcl::TBitBtn *BitBtn1 = nullptr;
    vcl::TBitBtn *BitBtn2 = nullptr;
};

/// The input box the last call created (null once it is gone).
extern QVUTEIS_EXPORT TFrmImputBox *FrmImputBox;

} // namespace qFrmImputBox
