#pragma once
// qCalendario: the modal dialog in which the user picks a date from a month
// grid, and Extenso_Data, which spells a date out in Portuguese.
#include "Buttons.h"
#include "Calendar.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Types.h"
#include "qvglobal.h"

namespace qCalendario {

/// The month grid with buttons for the previous/next year and month, a
/// today button, "&Confirma" (OK, 1) and "&Fechar" (closes: cancel, 2). The
/// caption spells out the selected date. Its description is the package
/// form "TfrmCalendario".
class QVUTEIS_EXPORT TfrmCalendario : public vcl::TForm {
    Q_OBJECT
    Q_PROPERTY(double Date READ GetDate WRITE SetDate STORED false)

public:
    Q_INVOKABLE explicit TfrmCalendario(classes::TComponent *owner = nullptr);

    rtl::TDateTime GetDate() const;
    /// Moves the grid to the date's month and selects its day.
    void SetDate(rtl::TDateTime date);

    vcl::TPanel *Panel1 = nullptr;
    vcl::TPanel *Panel2 = nullptr;
    vcl::TBitBtn *BitBtn1 = nullptr;
    vcl::TBitBtn *BitBtn2 = nullptr;
    vcl::TBitBtn *BitBtn3 = nullptr;
    vcl::TBitBtn *BitBtn4 = nullptr;
    vcl::TCalendar *Calendar1 = nullptr;
    vcl::TBitBtn *BitBtn5 = nullptr;
    vcl::TBitBtn *BitBtn6 = nullptr;
    vcl::TSpeedButton *SpeedButton1 = nullptr;

    /// The caption for a date: weekday name, ",", day, " de ", month name,
    /// " de ", year (the process settings' names).
    static QString CaptionFor(rtl::TDateTime date);

public Q_SLOTS:
    void FormActivate(classes::TComponent *Sender);
    void Calendar1Change(classes::TComponent *Sender);
    void Calendar1DblClick(classes::TComponent *Sender);
    void BitBtn1Click(classes::TComponent *Sender);
    void BitBtn2Click(classes::TComponent *Sender);
    void BitBtn3Click(classes::TComponent *Sender);
    void BitBtn4Click(classes::TComponent *Sender);
    void SpeedButton1Click(classes::TComponent *Sender);
    void BitBtn6Click(classes::TComponent *Sender);
    void FormClose(classes::TComponent *Sender, vcl::TCloseAction &Action);
};

/// "dd/mm/yyyy" spelled out: the day and year characters as they stand, the
/// month by name ("Janeiro" ... "Dezembro"; empty for another number):
/// "05 de Janeiro de 2012". Characters 4-5 that are no number raise
/// rtl::EConvertError.
QVUTEIS_EXPORT QString Extenso_Data(const QString &data);

} // namespace qCalendario
