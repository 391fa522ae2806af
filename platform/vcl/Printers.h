#pragma once
// The printer: a print job drawn on a Canvas, page by page, on the default
// printer, or in a PDF file when the environment variable
// QVUTEIS_PRINT_TO_PDF names one or SetPrintToFile was given a path.
#include "Canvas.h"
#include "Exceptions.h"
#include "UITypes.h"
#include "qvglobal.h"

#include <QString>
#include <memory>

class QPainter;
class QPrinter;

namespace vcl {

/// A print job that cannot start or go on (no default printer, the output
/// cannot be written ...). It is an input/output error of the job.
class QVUTEIS_EXPORT EPrinter : public rtl::EInOutError {
public:
    explicit EPrinter(const QString &message) : rtl::EInOutError(message) {}
};

class QVUTEIS_EXPORT TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter &) = delete;
    TPrinter &operator=(const TPrinter &) = delete;

    /// Starts a job. Raises EPrinter when there is no default printer (and
    /// no PDF file is set) or the output cannot be opened.
    void BeginDoc();
    /// Ends the job and sends it (writes the PDF file).
    void EndDoc();
    /// Drops the job.
    void Abort();
    void NewPage();
    bool Printing() const { return m_printing; }
    /// Page being drawn, from 1.
    int PageNumber() const { return m_pageNumber; }
    /// The page: valid between BeginDoc and EndDoc. Its font starts as
    /// "Courier New" 10 points.
    TCanvas *Canvas() const { return m_canvas.get(); }
    /// Printable area in device pixels (valid between BeginDoc and EndDoc).
    int PageWidth() const;
    int PageHeight() const;

    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    TPrinterOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TPrinterOrientation orientation);
    /// PDF file that receives the jobs (empty: QVUTEIS_PRINT_TO_PDF, else the
    /// default printer).
    void SetPrintToFile(const QString &pdfPath) { m_printToFile = pdfPath; }
    QString PrintToFile() const { return m_printToFile; }
    /// True when a job has somewhere to go.
    bool Available() const;

private:
    QString target() const;
    void finish();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<TCanvas> m_canvas;
    QString m_title;
    QString m_printToFile;
    TPrinterOrientation m_orientation = poPortrait;
    bool m_printing = false;
    int m_pageNumber = 0;
};

/// The printer of the application.
QVUTEIS_EXPORT TPrinter *Printer();

/// Plain text to the printer, line by line, the way a text file assigned to
/// the printer takes it: Rewrite starts the job, WriteLn ends a line (a new
/// page starts when the next line would not fit), Close ends the job.
/// Failures raise EPrinter (an rtl::EInOutError).
class QVUTEIS_EXPORT TPrinterText {
public:
    explicit TPrinterText(TPrinter *printer = Printer());
    /// Drops a job that was not closed.
    ~TPrinterText();
    void Rewrite();
    void Write(const QString &text);
    void WriteLn(const QString &text = QString());
    void Close();

private:
    TPrinter *m_printer;
    bool m_open = false;
    int m_x = 0;
    int m_y = 0;
};

} // namespace vcl
