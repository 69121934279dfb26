#pragma once
// One print job of a Print command, the same in every window that prints:
// on the system's printer, or, when the system has none, on a PDF file the
// user chooses; never silent. A window passes what it draws:
//
//     RunPrintJob(this, windowTitle(), [&](QPrinter& printer) {
//         return PrintTextDocument(*document(), printer) ? TPrintOutcome::Printed : TPrintOutcome::Failed; });

#include <QString>
#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

enum class TPrintOutcome {
    Printed,
    // Nothing printed and nothing more to say: the user declined, or the
    // job told the user its own outcome.
    Cancelled,
    // The printer did not start or did not take the document.
    Failed,
};

// The window caption of the file dialog that stands in for a printer.
inline const QString NoPrinterCaption = QStringLiteral("No Installed Printers (PDF)");

// Whether Printer has no place to print to: a PDF writer without a file,
// as the program's printer is when the system has no printer.
bool PrinterNeedsFile(const QPrinter& Printer);

// Runs Print on Printer under DocName. When Printer needs a file, a save
// dialog captioned "No Installed Printers (PDF)" asks for a PDF file first
// (its parent Owner); cancelled, Print is not run and nothing is said. A
// job that fails (Failed, or an Exception out of Print) is told as "Cannot
// Print", naming the document and the printer or file. A PDF file is
// written whole or not at all: Print draws on a PDF writer of its own in
// memory, and the document, checked whole, goes to the file through the
// program's file writer (kest::AtomicFile; a device a link names is
// written in place); a file that cannot be written is told with the
// system's reason and the old file, if any, stays as it was. Printer's
// output file is left as it was. Returns the job's outcome.
TPrintOutcome RunPrintJob(QPrinter& Printer, QWidget* Owner, const QString& DocName,
                          const std::function<TPrintOutcome(QPrinter&)>& Print);
// The same on the program's printer (Printer()).
TPrintOutcome RunPrintJob(QWidget* Owner, const QString& DocName,
                          const std::function<TPrintOutcome(QPrinter&)>& Print);

// The "Cannot Print" box's text for a job on Printer that failed: DocName
// was not printed, and where it was to go (the printer that did not start,
// or the file that could not be written), or Reason when one is given.
QString PrintFailedText(const QString& DocName, const QPrinter& Printer, const QString& Reason = {});

// Prints Document on Printer with its pages laid out by the document; a
// document wider than the page (a table of many columns) is drawn smaller,
// fitted to the page's width. False when the printer did not start or
// failed on the way.
bool PrintTextDocument(const QTextDocument& Document, QPrinter& Printer);
