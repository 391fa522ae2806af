// Printing: jobs to a PDF file read back with pdftotext, and the missing
// default printer.
#include "Printers.h"

#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vcl;

namespace {

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(20000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

class TstPrinters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: install the Debian package poppler-utils (scripts/setup.sh)");
    }
    void textJobToPdf();
    void longJobTurnsPages();
    void canvasJobAndEnvironment();
    void misuseRaises();
    void noDefaultPrinter();
};

void TstPrinters::textJobToPdf()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("empresas.pdf"));
    TPrinter printer;
    printer.SetPrintToFile(pdf);
    printer.SetTitle(QStringLiteral("Empresas"));
    QVERIFY(printer.Available());
    TPrinterText text(&printer);
    text.Rewrite();
    QVERIFY(printer.Printing());
    text.WriteLn(QStringLiteral("001 - PADARIA SÃO JOÃO - 12.345.678/0001-95 - ISENTO"));
    text.Write(QStringLiteral("002 - "));
    text.WriteLn(QStringLiteral("AÇOUGUE ÁGUA BOA"));
    text.WriteLn();
    text.WriteLn(QStringLiteral("fim"));
    text.Close();
    QVERIFY(!printer.Printing());
    const QString got = pdfText(pdf);
    QVERIFY2(got.contains(QStringLiteral("001 - PADARIA SÃO JOÃO - 12.345.678/0001-95 - ISENTO")), qPrintable(got));
    QVERIFY(got.contains(QStringLiteral("002 - AÇOUGUE ÁGUA BOA")));
    // Lines stay in order, each on its own line.
    const QStringList lines = got.split(QLatin1Char('\n'));
    int first = -1, second = -1, last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QLatin1String("001 -")))
            first = i;
        if (lines[i].contains(QLatin1String("002 -")))
            second = i;
        if (lines[i].trimmed() == QLatin1String("fim"))
            last = i;
    }
    QVERIFY(first >= 0 && second == first + 1 && last > second + 1);
    QCOMPARE(pdfPages(pdf), 1);
}

void TstPrinters::longJobTurnsPages()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("longo.pdf"));
    TPrinter printer;
    printer.SetPrintToFile(pdf);
    TPrinterText text(&printer);
    text.Rewrite();
    for (int i = 1; i <= 150; ++i)
        text.WriteLn(QStringLiteral("linha %1").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(printer.PageNumber() >= 2);
    text.Close();
    QVERIFY(pdfPages(pdf) >= 2);
    const QString got = pdfText(pdf);
    QVERIFY(got.contains(QStringLiteral("linha 001")));
    QVERIFY(got.contains(QStringLiteral("linha 150")));
}

void TstPrinters::canvasJobAndEnvironment()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("canvas.pdf"));
    qputenv("QVUTEIS_PRINT_TO_PDF", pdf.toLocal8Bit());
    TPrinter printer;
    printer.SetOrientation(poLandscape);
    printer.BeginDoc();
    QVERIFY(printer.PageWidth() > printer.PageHeight());
    TCanvas *c = printer.Canvas();
    c->TextOut(0, 0, QStringLiteral("Primeira página"));
    c->Rectangle(0, 200, 2000, 400);
    printer.NewPage();
    c->TextOut(0, 0, QStringLiteral("Segunda página"));
    QCOMPARE(printer.PageNumber(), 2);
    printer.EndDoc();
    qunsetenv("QVUTEIS_PRINT_TO_PDF");
    QCOMPARE(pdfPages(pdf), 2);
    const QString got = pdfText(pdf);
    QVERIFY(got.contains(QStringLiteral("Primeira página")));
    QVERIFY(got.contains(QStringLiteral("Segunda página")));
}

void TstPrinters::misuseRaises()
{
    QTemporaryDir dir;
    TPrinter printer;
    printer.SetPrintToFile(dir.filePath(QStringLiteral("x.pdf")));
    QVERIFY_THROWS_EXCEPTION(EPrinter, printer.EndDoc());
    QVERIFY_THROWS_EXCEPTION(EPrinter, printer.NewPage());
    printer.BeginDoc();
    QVERIFY_THROWS_EXCEPTION(EPrinter, printer.BeginDoc());
    QVERIFY_THROWS_EXCEPTION(EPrinter, printer.SetOrientation(poLandscape));
    printer.Abort();
    QVERIFY(!printer.Printing());
    TPrinterText text(&printer);
    QVERIFY_THROWS_EXCEPTION(EPrinter, text.WriteLn(QStringLiteral("x")));
    // A file that cannot be written fails as the job starts.
    printer.SetPrintToFile(dir.filePath(QStringLiteral("nao/existe/x.pdf")));
    QVERIFY_THROWS_EXCEPTION(rtl::EInOutError, printer.BeginDoc());
    QVERIFY(!printer.Printing());
}

void TstPrinters::noDefaultPrinter()
{
    qunsetenv("QVUTEIS_PRINT_TO_PDF");
    TPrinter printer;
    // A machine with a printer checks the other side of Available().
    QCOMPARE(printer.Available(), !QPrinterInfo::defaultPrinter().isNull());
    if (printer.Available())
        return;
    TPrinterText text(&printer);
    try {
        text.Rewrite();
        QFAIL("a job without a printer started");
    } catch (const rtl::EInOutError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Não há impressora padrão"));
        QVERIFY(dynamic_cast<const EPrinter *>(&e));
    }
    QVERIFY(!printer.Printing());
}

QTEST_MAIN(TstPrinters)
#include "tst_printers.moc"
