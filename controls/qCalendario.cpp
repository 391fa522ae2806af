/*
 * Builds the calendar dialog from its stored form description, binds the named child controls to
 * the member pointers, and keeps the caption spelling out the date the grid shows. The year and
 * month buttons step the grid, which raises Calendar1Change and so renews the caption. A double
 * click on a day ends the modal loop with OK, and closing the form frees it. Extenso_Data works on
 * text alone and does not touch the form.
 */
#include "qCalendario.h"

#include "ClassRegistry.h"
#include "DateTime.h"
#include "FormDescription.h"
#include "Strings.h"
#include "Units.h"

namespace qCalendario {

namespace {

const bool registered = classes::RegisterUnitClasses<TfrmCalendario>("qCalendario");

qvuteis::UnitRegistration g_unit("qCalendario", qvuteis::rankControls + 1);

} // namespace

TfrmCalendario::TfrmCalendario(classes::TComponent *owner) : vcl::TForm(owner)
{
    // The description is read first because the BindField calls look the controls up by name, so
    // the children it creates must already exist; AfterConstruction runs only after every pointer
    // is set.
    classes::ReadComponentResource(this, QStringLiteral("TfrmCalendario"));
    classes::BindField(this, "Panel1", Panel1);
    classes::BindField(this, "Panel2", Panel2);
    classes::BindField(this, "BitBtn1", BitBtn1);
    classes::BindField(this, "BitBtn2", BitBtn2);
    classes::BindField(this, "BitBtn3", BitBtn3);
    classes::BindField(this, "BitBtn4", BitBtn4);
    classes::BindField(this, "Calendar1", Calendar1);
    classes::BindField(this, "BitBtn5", BitBtn5);
    classes::BindField(this, "BitBtn6", BitBtn6);
    classes::BindField(this, "SpeedButton1", SpeedButton1);
    AfterConstruction();
}

rtl::TDateTime TfrmCalendario::GetDate() const { return Calendar1->CalendarDate(); }

void TfrmCalendario::SetDate(rtl::TDateTime date) { Calendar1->SetCalendarDate(date); }

QString TfrmCalendario::CaptionFor(rtl::TDateTime date)
{
    // Each part goes through FormatDateTime on its own, so the weekday and month names follow the
    // process format settings.
    return rtl::FormatDateTime(QStringLiteral("dddd"), date) + QLatin1Char(',')
           + rtl::FormatDateTime(QStringLiteral("dd"), date) + QStringLiteral(" de ")
           + rtl::FormatDateTime(QStringLiteral("mmmm"), date) + QStringLiteral(" de ")
           + rtl::FormatDateTime(QStringLiteral("yyyy"), date);
}

void TfrmCalendario::FormActivate(classes::TComponent *) { SetCaption(CaptionFor(GetDate())); }

void TfrmCalendario::Calendar1Change(classes::TComponent *) { SetCaption(CaptionFor(GetDate())); }

void TfrmCalendario::Calendar1DblClick(classes::TComponent *) { SetModalResult(vcl::mrOk); }

void TfrmCalendario::BitBtn1Click(classes::TComponent *) { Calendar1->PrevYear(); }

void TfrmCalendario::BitBtn2Click(classes::TComponent *) { Calendar1->PrevMonth(); }

void TfrmCalendario::BitBtn3Click(classes::TComponent *) { Calendar1->NextMonth(); }

void TfrmCalendario::BitBtn4Click(classes::TComponent *) { Calendar1->NextYear(); }

void TfrmCalendario::SpeedButton1Click(classes::TComponent *) { SetDate(rtl::Date()); }

void TfrmCalendario::BitBtn6Click(classes::TComponent *) { Close(); }

void TfrmCalendario::FormClose(classes::TComponent *, vcl::TCloseAction &Action) { Action = vcl::caFree; }

QString Extenso_Data(const QString &data)
{
    static const char16_t *const meses[] = {u"Janeiro", u"Fevereiro", u"Março", u"Abril", u"Maio", u"Junho",
                                            u"Julho", u"Agosto", u"Setembro", u"Outubro", u"Novembro", u"Dezembro"};
    // Fields are read at fixed positions, not split on a separator: characters 0-1 give the day,
    // 3-4 the month and 6-9 the year; shorter text gives shorter or empty parts.
    const QString dia = data.mid(0, 2);
    const int mes = rtl::StrToInt(data.mid(3, 2));
    const QString ano = data.mid(6, 4);
    // A month outside 1 to 12, such as 13, gives an empty name, so the result reads "dd de  de
    // yyyy" with a double space.
    const QString nome = mes >= 1 && mes <= 12 ? QString::fromUtf16(meses[mes - 1]) : QString();
    return dia + QStringLiteral(" de ") + nome + QStringLiteral(" de ") + ano;
}

} // namespace qCalendario
