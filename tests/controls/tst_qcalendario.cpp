// The calendar picker form and Extenso_Data.
#include "qCalendario.h"

#include "DateTime.h"
#include "FormDescription.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "VclTesting.h"

#include <QTest>
#include <memory>

using namespace vcl;
using qCalendario::TfrmCalendario;

namespace {

// DecodeDate splits the form's date into year, month and day for a QDate, so the tests can compare
// with QDate literals.
QDate qdate(const TfrmCalendario *f)
{
    int y, m, d;
    rtl::DecodeDate(f->GetDate(), y, m, d);
    return QDate(y, m, d);
}

// Gives the centre of the day's cell in the calendar's own coordinates, using integer halves: a
// cell from Left 0 to Right 46 has centre x 23.
QPoint dayCentre(TCalendar *cal, int day)
{
    int col, row;
    cal->CellOfDay(day, col, row);
    const TRect r = cal->CellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

} // namespace

class TstQCalendario : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The Portuguese month and weekday names in the expected captions come from these settings, so
    // they must be in place before any test runs.
    void initTestCase() { rtl::FormatSettings() = rtl::BrazilianFormatSettings(); }
    void extensoData_data();
    void extensoData();
    void extensoDataRaisesOnMonth();
    void layout_data();
    void layout();
    void settings();
    void captionFollowsDate();
    void steppingButtons_data();
    void steppingButtons();
    void todayButton();
    void endings_data();
    void endings();
    void formDescriptionRoundTrip();
    void screenshot();
};

void TstQCalendario::extensoData_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("extenso");
    QTest::newRow("january") << "05/01/2012" << "05 de Janeiro de 2012";
    QTest::newRow("march with accent") << "31/03/1999" << "31 de Março de 1999";
    QTest::newRow("december") << "25/12/2024" << "25 de Dezembro de 2024";
    // Day and year keep their spaces as given, and only the month is read as a number. So "5 " and
    // " 24 " pass through unchanged, and " 2" in a later row still gives Fevereiro.
    QTest::newRow("day and year as they stand") << "5 /07/ 24 " << "5  de Julho de  24 ";
    // A month outside 1–12 produces an empty name rather than an error, leaving two spaces between
    // the "de"s.
    QTest::newRow("month 13 has no name") << "01/13/2020" << "01 de  de 2020";
    QTest::newRow("month 00 has no name") << "01/00/2020" << "01 de  de 2020";
    QTest::newRow("month with a blank") << "01/ 2/2020" << "01 de Fevereiro de 2020";
}

void TstQCalendario::extensoData()
{
    QFETCH(QString, data);
    const QString before = data;
    QTEST(qCalendario::Extenso_Data(data), "extenso");
    // The argument must come back unchanged.
    QCOMPARE(data, before);
}

void TstQCalendario::extensoDataRaisesOnMonth()
{
    // A month that is not a number, or a string with no month field at all, raises EConvertError.
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, qCalendario::Extenso_Data(QStringLiteral("01/ab/2020")));
    QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, qCalendario::Extenso_Data(QStringLiteral("01")));
}

void TstQCalendario::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 328, 152) << "";
    QTest::newRow("Calendar1") << "Calendar1" << QRect(4, 4, 320, 144) << "";
    QTest::newRow("Panel2") << "Panel2" << QRect(0, 152, 328, 35) << "";
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(7, 5, 75, 25) << "Ano";
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(87, 5, 75, 25) << "Mês";
    QTest::newRow("BitBtn3") << "BitBtn3" << QRect(167, 5, 75, 25) << "Mês";
    QTest::newRow("BitBtn4") << "BitBtn4" << QRect(247, 5, 75, 25) << "Ano";
    QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(9, 192, 27, 22) << "";
    QTest::newRow("BitBtn5") << "BitBtn5" << QRect(72, 192, 90, 27) << "&Confirma";
    QTest::newRow("BitBtn6") << "BitBtn6" << QRect(192, 192, 90, 27) << "&Fechar";
}

void TstQCalendario::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    std::unique_ptr<TfrmCalendario> form(new TfrmCalendario(Application()));
    auto *c = classes::FindChild<TControl>(form.get(), name);
    const TRect r = c->BoundsRect();
    // BoundsRect is converted to a QRect with left, top, width and height. Panels, the calendar
    // and the speed button are expected to have empty captions.
    QCOMPARE(QRect(r.Left, r.Top, r.Width(), r.Height()), bounds);
    QTEST(c->Caption(), "caption");
}

void TstQCalendario::settings()
{
    std::unique_ptr<TfrmCalendario> form(new TfrmCalendario(Application()));
    QCOMPARE(form->Caption(), QStringLiteral("Selecione a Data Desejada."));
    QCOMPARE(form->ClientWidth(), 328);
    QCOMPARE(form->ClientHeight(), 221);
    QCOMPARE(form->BorderStyle(), bsDialog);
    QCOMPARE(form->Position(), poScreenCenter);
    QVERIFY(form->ShowHint());
    QCOMPARE(form->Font()->Height(), -11);
    QVERIFY(form->Font()->Style().testFlag(fsBold));
    QVERIFY(!form->Calendar1->Font()->Style().testFlag(fsBold));
    QCOMPARE(form->Calendar1->StartOfWeek(), 0);
    QVERIFY(!form->Calendar1->UseCurrentDate());
    QCOMPARE(form->BitBtn1->Layout(), blGlyphLeft);
    QCOMPARE(form->BitBtn3->Layout(), blGlyphRight);
    QCOMPARE(form->BitBtn5->Kind(), bkOK);
    QVERIFY(form->BitBtn6->Default());
    QCOMPARE(form->BitBtn6->ModalResult(), 5);
    QCOMPARE(form->BitBtn6->NumGlyphs(), 2);
    QCOMPARE(form->SpeedButton1->NumGlyphs(), 2);
    QCOMPARE(form->SpeedButton1->Hint(), QStringLiteral("Vai para a data atual|"));
    for (TBitBtn *b : {form->BitBtn1, form->BitBtn2, form->BitBtn3, form->BitBtn4, form->BitBtn6})
        QVERIFY(!b->Glyph()->Empty());
    QVERIFY(!form->SpeedButton1->Glyph()->Empty());
}

void TstQCalendario::captionFollowsDate()
{
    // The caption is the weekday, a comma with no space, then the day, month and year in lower
    // case.
    QCOMPARE(TfrmCalendario::CaptionFor(rtl::EncodeDate(2012, 1, 5)), QStringLiteral("quinta-feira,05 de janeiro de 2012"));
    std::unique_ptr<TfrmCalendario> form(new TfrmCalendario(Application()));
    form->SetDate(rtl::EncodeDate(2024, 3, 1));
    QCOMPARE(form->Caption(), QStringLiteral("sexta-feira,01 de março de 2024"));
    // Changing only the calendar's day also updates the caption: 1 March 2024 is a Friday, and the
    // 3rd is a Sunday.
    form->Calendar1->SetDay(3);
    QCOMPARE(form->Caption(), QStringLiteral("domingo,03 de março de 2024"));
}

void TstQCalendario::steppingButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("to");
    // All rows start from 29 February 2024. A year step lands on the 28th, since 2023 and 2025
    // have no 29 February, while a month step keeps day 29.
    QTest::newRow("previous year") << "BitBtn1" << QDate(2023, 2, 28);
    QTest::newRow("previous month") << "BitBtn2" << QDate(2024, 1, 29);
    QTest::newRow("next month") << "BitBtn3" << QDate(2024, 3, 29);
    QTest::newRow("next year") << "BitBtn4" << QDate(2025, 2, 28);
}

void TstQCalendario::steppingButtons()
{
    QFETCH(QString, button);
    QFETCH(QDate, to);
    std::unique_ptr<TfrmCalendario> form(new TfrmCalendario(Application()));
    form->SetDate(rtl::EncodeDate(2024, 2, 29));
    QString caption;
    // The click and the caption reading happen inside the modal callback while the form is shown.
    // Setting mrCancel is what ends the modal loop.
    const int result = testing::runModal(form.get(), [&](QWidget *) {
        auto *b = classes::FindChild<TBitBtn>(form.get(), button);
        QTest::mouseClick(b->Handle(), Qt::LeftButton);
        caption = form->Caption();
        form->SetModalResult(mrCancel);
    });
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(qdate(form.get()), to);
    QCOMPARE(caption, TfrmCalendario::CaptionFor(rtl::EncodeDate(to.year(), to.month(), to.day())));
}

void TstQCalendario::todayButton()
{
    std::unique_ptr<TfrmCalendario> form(new TfrmCalendario(Application()));
    form->SetDate(rtl::EncodeDate(1990, 6, 15));
    QString before, after;
    testing::runModal(form.get(), [&](QWidget *) {
        before = form->Caption();
        // The speed button moves the calendar to today's date, and the caption follows it.
        QTest::mouseClick(form->SpeedButton1->Handle(), Qt::LeftButton);
        after = form->Caption();
        form->SetModalResult(mrCancel);
    });
    QCOMPARE(before, TfrmCalendario::CaptionFor(rtl::EncodeDate(1990, 6, 15)));
    QCOMPARE(form->GetDate(), rtl::Date());
    QCOMPARE(after, TfrmCalendario::CaptionFor(rtl::Date()));
}

void TstQCalendario::endings_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("day");
    // Per the row names, result 1 is the confirming ending and 2 the cancelling one. Only the
    // double-click changes the day, to the one clicked.
    QTest::newRow("double click on a day") << "dblclick" << 1 << 20;
    QTest::newRow("Confirma") << "confirma" << 1 << 10;
    QTest::newRow("Fechar gives cancel, not its own result") << "fechar" << 2 << 10;
    // Both OK (by its kind) and Fechar are default buttons; OK comes first.
    QTest::newRow("Enter confirms") << "enter" << 1 << 10;
    QTest::newRow("close box") << "close" << 2 << 10;
}

void TstQCalendario::endings()
{
    QFETCH(QString, action);
    std::unique_ptr<TfrmCalendario> form(new TfrmCalendario(Application()));
    form->SetDate(rtl::EncodeDate(2024, 2, 10));
    const int result = testing::runModal(form.get(), [&](QWidget *w) {
        if (action == QLatin1String("dblclick"))
            QTest::mouseDClick(form->Calendar1->Handle(), Qt::LeftButton, {}, dayCentre(form->Calendar1, 20));
        else if (action == QLatin1String("confirma"))
            QTest::mouseClick(form->BitBtn5->Handle(), Qt::LeftButton);
        else if (action == QLatin1String("fechar"))
            QTest::mouseClick(form->BitBtn6->Handle(), Qt::LeftButton);
        else if (action == QLatin1String("enter")) {
            // With the calendar focused, no button has the focus, so Enter is left to the default
            // button.
            form->Calendar1->SetFocus();
            testing::key(w, Qt::Key_Return);
        } else
            w->close();
    });
    QTEST(result, "result");
    QTEST(qdate(form.get()).day(), "day");
}

void TstQCalendario::formDescriptionRoundTrip()
{
    std::unique_ptr<TfrmCalendario> form(new TfrmCalendario(Application()));
    form->SetDate(rtl::EncodeDate(2010, 10, 10));
    const QByteArray written = classes::WriteComponent(form.get());
    // The text must name the calendar's class and the double-click handler, so reading it back can
    // rebuild the form with its event wired.
    QVERIFY2(written.contains("object Calendar1: TCalendar"), written.constData());
    QVERIFY(written.contains("OnDblClick = Calendar1DblClick"));
    form.reset();
    // The form is rebuilt from text alone. It must be a TfrmCalendario with the written date, and
    // it must write the same text again.
    std::unique_ptr<classes::TComponent> again(classes::CreateComponentFromText(written, Application()));
    auto *f2 = qobject_cast<TfrmCalendario *>(again.get());
    QVERIFY(f2);
    QCOMPARE(f2->GetDate(), rtl::EncodeDate(2010, 10, 10));
    QCOMPARE(classes::WriteComponent(f2), written);
}

void TstQCalendario::screenshot()
{
    std::unique_ptr<TfrmCalendario> form(new TfrmCalendario(Application()));
    form->SetDate(rtl::EncodeDate(2024, 2, 29));
    QImage shot;
    // The image is taken inside the modal callback, while the window is shown, so its size is the
    // form's 328×221 client area.
    testing::runModal(form.get(), [&](QWidget *w) {
        shot = w->grab().toImage();
        form->SetModalResult(mrCancel);
    });
    QCOMPARE(shot.size(), QSize(328, 221));
    testing::screenshot(shot, QStringLiteral("qcalendario"));
}

QTEST_MAIN(TstQCalendario)
#include "tst_qcalendario.moc"
