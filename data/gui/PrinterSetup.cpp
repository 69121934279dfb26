#include "PrinterSetup.h"

#include "platform/sys/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

QPrinter& Printer()
{
    static const std::unique_ptr<QPrinter> printer = [] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            p->setOutputFormat(QPrinter::PdfFormat);
        }
        return p;
    }();
    return *printer;
}

bool ExecutePrinterSetup(bool& Portrait)
{
    QPrinter& printer = Printer();
    const QPageLayout::Orientation wanted = Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    if (!printer.setPageOrientation(wanted)) {
        // The current printer refuses; another of the system's printers is
        // tried once before giving up.
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (names.size() > 1) {
            printer.setPrinterName(names.at(1));
        } else if (!names.isEmpty()) {
            printer.setPrinterName(names.first());
        }
        if (!printer.setPageOrientation(wanted)) {
            throw Exception(QStringLiteral("The printer \"") + printer.printerName() +
                            QStringLiteral("\" cannot print in ") +
                            (Portrait ? QStringLiteral("portrait") : QStringLiteral("landscape")) +
                            QStringLiteral(" orientation."));
        }
    }
    // On the PDF writer Qt warns that the dialog is meant for system
    // printers; page size, orientation and margins work there all the same.
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    kest::execDialog(dialog);
    Portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    return true;
}
