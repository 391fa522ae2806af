#include "Printers.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace vcl {

TPrinter *Printer()
{
    static TPrinter printer;
    return &printer;
}

TPrinter::TPrinter() : m_canvas(std::make_unique<TCanvas>()) {}

TPrinter::~TPrinter()
{
    if (m_printing)
        Abort();
}

QString TPrinter::target() const
{
    if (!m_printToFile.isEmpty())
        return m_printToFile;
    return qEnvironmentVariable("QVUTEIS_PRINT_TO_PDF");
}

bool TPrinter::Available() const { return !target().isEmpty() || !QPrinterInfo::defaultPrinter().isNull(); }

void TPrinter::SetOrientation(TPrinterOrientation orientation)
{
    if (m_printing)
        throw EPrinter(QStringLiteral("Impressão em andamento"));
    m_orientation = orientation;
}

void TPrinter::BeginDoc()
{
    if (m_printing)
        throw EPrinter(QStringLiteral("Impressão em andamento"));
    const QString pdf = target();
    if (pdf.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw EPrinter(QStringLiteral("Não há impressora padrão"));
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(pdf);
    }
    m_printer->setDocName(m_title);
    m_printer->setPageOrientation(m_orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        m_printer.reset();
        throw EPrinter(QStringLiteral("Não foi possível iniciar a impressão em %1").arg(pdf.isEmpty() ? QStringLiteral("impressora") : pdf));
    }
    TFont *font = m_canvas->Font();
    font->SetPixelsPerInch(m_printer->resolution());
    font->SetName(QStringLiteral("Courier New"));
    font->SetSize(10);
    font->SetStyle({});
    font->SetColor(clBlack);
    m_canvas->Brush()->SetStyle(bsClear);
    m_canvas->Pen()->SetColor(clBlack);
    m_canvas->BeginPaint(m_painter.get(), Rect(0, 0, PageWidth(), PageHeight()));
    m_printing = true;
    m_pageNumber = 1;
}

void TPrinter::finish()
{
    m_canvas->EndPaint();
    m_painter.reset();
    m_printer.reset();
    m_printing = false;
}

void TPrinter::EndDoc()
{
    if (!m_printing)
        throw EPrinter(QStringLiteral("Não há impressão em andamento"));
    const bool ok = m_painter->end();
    finish();
    if (!ok)
        throw EPrinter(QStringLiteral("Erro ao terminar a impressão"));
}

void TPrinter::Abort()
{
    if (!m_printing)
        return;
    m_printer->abort();
    m_painter->end();
    finish();
}

void TPrinter::NewPage()
{
    if (!m_printing)
        throw EPrinter(QStringLiteral("Não há impressão em andamento"));
    if (!m_printer->newPage())
        throw EPrinter(QStringLiteral("Erro ao começar uma nova página"));
    ++m_pageNumber;
}

int TPrinter::PageWidth() const
{
    return m_printer ? m_printer->pageLayout().paintRectPixels(m_printer->resolution()).width() : 0;
}

int TPrinter::PageHeight() const
{
    return m_printer ? m_printer->pageLayout().paintRectPixels(m_printer->resolution()).height() : 0;
}

// --- TPrinterText ------------------------------------------------------------

TPrinterText::TPrinterText(TPrinter *printer) : m_printer(printer) {}

TPrinterText::~TPrinterText()
{
    if (m_open)
        m_printer->Abort();
}

void TPrinterText::Rewrite()
{
    m_printer->BeginDoc();
    m_open = true;
    m_x = 0;
    m_y = 0;
}

void TPrinterText::Write(const QString &text)
{
    if (!m_open)
        throw EPrinter(QStringLiteral("Arquivo de impressão não aberto"));
    QString expanded = text;
    expanded.replace(QLatin1Char('\t'), QStringLiteral("        "));
    TCanvas *canvas = m_printer->Canvas();
    canvas->TextOut(m_x, m_y, expanded);
    m_x += canvas->TextWidth(expanded);
}

void TPrinterText::WriteLn(const QString &text)
{
    Write(text);
    const int lineHeight = m_printer->Canvas()->TextHeight(QStringLiteral("X"));
    m_x = 0;
    m_y += lineHeight;
    if (m_y + lineHeight > m_printer->PageHeight()) {
        m_printer->NewPage();
        m_y = 0;
    }
}

void TPrinterText::Close()
{
    if (!m_open)
        return;
    m_open = false;
    m_printer->EndDoc();
}

} // namespace vcl
