#include "controls/dialogs/PrintJob.h"

#include "controls/dialogs/QuorSavedlg.h"
#include "data/gui/PrinterSetup.h"
#include "data/services/MsgBox.h"
#include "platform/sys/Exceptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTextDocument>

namespace {

// The PDF file the user chooses; empty when cancelled.
QString askForPdfFile(QWidget* Owner)
{
    // A window that prints without showing itself (Print Work Request)
    // leaves the offer over the window the user works in.
    TQuorSavedlg dialog(Owner != nullptr && Owner->isVisible() ? Owner : QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintToFileDialog"));
    dialog.setWindowTitle(NoPrinterCaption);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Print"));
    dialog.setNameFilters({QStringLiteral("PDF Files (*.pdf)")});
    dialog.SetFileExtensions({QStringLiteral(".pdf")});
    return dialog.Execute() ? dialog.FileName() : QString();
}

} // namespace

QString PrintFailedText(const QString& DocName, const QPrinter& Printer, const QString& Reason)
{
    const QString what = DocName.isEmpty() ? QStringLiteral("The document") : u'"' + DocName + u'"';
    const QString where = Printer.outputFileName().isEmpty()
        ? QStringLiteral("The printer \"") + Printer.printerName() + QStringLiteral("\" did not start.")
        : QStringLiteral("The file \"") + Printer.outputFileName() + QStringLiteral("\" could not be written.");
    return what + QStringLiteral(" was not printed.\r") + (Reason.isEmpty() ? where : Reason);
}

bool PrinterNeedsFile(const QPrinter& Printer)
{
    return Printer.outputFormat() == QPrinter::PdfFormat && Printer.outputFileName().isEmpty();
}

TPrintOutcome RunPrintJob(QPrinter& Printer, QWidget* Owner, const QString& DocName,
                          const std::function<TPrintOutcome(QPrinter&)>& Print)
{
    // A PDF writer without a file must never be started: Qt then keeps the
    // printer busy for good and every later job fails.
    const QString previous = Printer.outputFileName();
    if (PrinterNeedsFile(Printer)) {
        const QString file = askForPdfFile(Owner);
        if (file.isEmpty()) {
            return TPrintOutcome::Cancelled;
        }
        Printer.setOutputFileName(file);
    }
    const auto restore = qScopeGuard([&] {
        if (Printer.outputFileName() != previous) {
            Printer.setOutputFileName(previous);
        }
    });
    if (!DocName.isEmpty()) {
        Printer.setDocName(DocName);
    }
    TPrintOutcome outcome = TPrintOutcome::Failed;
    QString reason;
    try {
        outcome = Print(Printer);
    } catch (const Exception& e) {
        reason = e.Message;
    }
    if (outcome == TPrintOutcome::Failed) {
        ShowMsgBox(QStringLiteral("Cannot Print"), PrintFailedText(DocName, Printer, reason), mtError, 0, mbOK);
    }
    return outcome;
}

TPrintOutcome RunPrintJob(QWidget* Owner, const QString& DocName, const std::function<TPrintOutcome(QPrinter&)>& Print)
{
    return RunPrintJob(Printer(), Owner, DocName, Print);
}

bool PrintTextDocument(const QTextDocument& Document, QPrinter& Printer)
{
    // QTextDocument::print says nothing of a printer that does not start;
    // the printer's state does.
    Document.print(&Printer);
    return Printer.printerState() == QPrinter::Idle;
}
