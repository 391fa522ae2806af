#pragma once
// yunitSobre: the about window that TySobre fills and shows.
#include "Buttons.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "qvglobal.h"

#include <QString>

namespace yunitSobre {

/// "Sobre o Sistema": the vendor's logo, name, version, copyright and
/// comments of the program, and the vendor's telephone, e-mail and web
/// address. Its description is the package form "TfrmSobre".
class QVUTEIS_EXPORT TfrmSobre : public vcl::TForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfrmSobre(classes::TComponent *owner = nullptr);
    ~TfrmSobre() override;

    /// Fills LbNome, LbVersao, LbCopy and LbComentario from the version
    /// information of the running executable ("ProductName", "FileVersion",
    /// "LegalCopyright", "Comments"; the first "#" of the comments becomes a
    /// line break). No version information empties the four labels; a key
    /// that is missing leaves its label as it was.
    void Informacao();

    vcl::TPanel *Panel1 = nullptr;
    vcl::TPanel *Panel2 = nullptr;
    vcl::TImage *Image1 = nullptr;
    vcl::TLabel *Label1 = nullptr;
    vcl::TLabel *Label2 = nullptr;
    vcl::TLabel *Label3 = nullptr;
    vcl::TLabel *Label4 = nullptr;
    vcl::TLabel *LbNome = nullptr;
    vcl::TLabel *LbVersao = nullptr;
    vcl::TLabel *LbCopy = nullptr;
    vcl::TLabel *LbTel = nullptr;
    vcl::TLabel *LbComentario = nullptr;
    vcl::TLabel *Lbemail = nullptr;
    vcl::TLabel *Lburl = nullptr;
    vcl::TBitBtn *BitBtn1 = nullptr;

public Q_SLOTS:
    void BitBtn1Click(classes::TComponent *Sender);
    /// Both link labels get the hand-point cursor.
    void LbemailMouseMove(classes::TComponent *Sender, vcl::TShiftState Shift, int X, int Y);
    /// The e-mail label gets the default cursor again.
    void Panel1MouseMove(classes::TComponent *Sender, vcl::TShiftState Shift, int X, int Y);
    void LbemailClick(classes::TComponent *Sender);
    void LburlClick(classes::TComponent *Sender);
};

/// The about form, created by the first TySobre that needs it and kept
/// until the application ends (null before that).
extern QVUTEIS_EXPORT TfrmSobre *frmSobre;

/// The vendor's lines. Each comes from an environment variable holding the
/// value after the prefix, with a default:
///   QVUTEIS_SOBRE_TELEFONE  "Telefone: " + value
///   QVUTEIS_SOBRE_EMAIL     "email: " + value
///   QVUTEIS_SOBRE_URL       "URL: " + value
QVUTEIS_EXPORT QString VendorPhoneLine();
QVUTEIS_EXPORT QString VendorEmailLine();
QVUTEIS_EXPORT QString VendorUrlLine();
/// The vendor's logo: the picture file named by QVUTEIS_SOBRE_LOGO, else the
/// package bitmap "LOGOSOBRE". A file that cannot be read gives the package
/// bitmap.
QVUTEIS_EXPORT void LoadVendorLogo(vcl::TPicture *picture);

} // namespace yunitSobre
