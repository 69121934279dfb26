// One print job of a Print command: the PDF file offered when the printer
// has no place to print to, the offer cancelled, and every failure told.

#include "controls/dialogs/PrintJob.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PdfFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// What a window's job does on the printer it gets.
enum class Job { TwoPages, Throws, TellsItsOwnOutcome, PrintedWithoutDrawing };

TPrintOutcome runJob(Job job, QPrinter& printer)
{
    switch (job) {
    case Job::TwoPages: {
        QPainter painter;
        if (!painter.begin(&printer)) {
            return TPrintOutcome::Failed;
        }
        painter.drawText(100, 100, QStringLiteral("first"));
        printer.newPage();
        painter.drawText(100, 100, QStringLiteral("second"));
        return painter.end() ? TPrintOutcome::Printed : TPrintOutcome::Failed;
    }
    case Job::Throws:
        throw Exception(QStringLiteral("The paper tray is empty."));
    case Job::TellsItsOwnOutcome:
        return TPrintOutcome::Cancelled;
    case Job::PrintedWithoutDrawing:
        return TPrintOutcome::Printed;
    }
    return TPrintOutcome::Failed;
}

struct Case {
    const char* name;
    // The printer's own file (a printer that has somewhere to print);
    // null: a PDF writer with no file, as when the system has no printer.
    const char* printerFile;
    // The file the user chooses in the offer; null: cancelled.
    const char* chosen;
    Job job;
    TPrintOutcome outcome;
    int pages;                  // of the file written (0: none)
    const char* box;            // the text the "Cannot Print" box holds; null: no box
    // Where the file goes: a folder with room, a file size limit as on a
    // full disk (the old file there must stay whole), or a link to a device
    // that takes no byte (the link must stay).
    enum { Room, SizeLimit, FullDevice } disk = Room;
};

const Case cases[] = {
    {"no printer: the PDF file chosen gets the pages", nullptr, "chosen.pdf", Job::TwoPages, TPrintOutcome::Printed, 2,
     nullptr},
    {"no printer: the offer cancelled prints nothing and says nothing", nullptr, nullptr, Job::TwoPages,
     TPrintOutcome::Cancelled, 0, nullptr},
    {"a printer that does not start is told, naming the document and where", "no such folder/out.pdf", nullptr,
     Job::TwoPages, TPrintOutcome::Failed, 0, "\"Weekly summary\" was not printed."},
    {"a job's own failure is told with its reason", "out.pdf", nullptr, Job::Throws, TPrintOutcome::Failed, 0,
     "The paper tray is empty."},
    {"no printer: a job that told its own outcome adds nothing", nullptr, "chosen.pdf", Job::TellsItsOwnOutcome,
     TPrintOutcome::Cancelled, 0, nullptr},
    {"no printer: a file that cannot be written whole is told with the system's reason", nullptr, "chosen.pdf",
     Job::TwoPages, TPrintOutcome::Failed, 0, "chosen.pdf\": cannot make the document: File too large.",
     Case::SizeLimit},
    {"a printer's own file that cannot be written whole is told", "out.pdf", nullptr, Job::TwoPages,
     TPrintOutcome::Failed, 0, "out.pdf\": cannot make the document: File too large.", Case::SizeLimit},
    {"no printer: a file linked to a device that is full is told", nullptr, "chosen.pdf", Job::TwoPages,
     TPrintOutcome::Failed, 0, "No space left on device.", Case::FullDevice},
    {"a job that says it printed what it never drew is told", "out.pdf", nullptr, Job::PrintedWithoutDrawing,
     TPrintOutcome::Failed, 0, "out.pdf\": the document was not made whole.", Case::Room},
};

TEST(PrintJob, OffersAPdfFileWithoutAPrinterAndTellsEveryFailure)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString own = c.printerFile ? folder.file(QString::fromUtf8(c.printerFile)) : QString();
        printer.setOutputFileName(own);
        const QString chosen = c.chosen ? folder.file(QString::fromUtf8(c.chosen)) : QString();

        ScriptedDialogs dialogs;
        QString offerCaption;
        if (c.printerFile == nullptr) {
            dialogs.then([&](QDialog& d) {
                offerCaption = d.windowTitle();
                if (chosen.isEmpty()) {
                    return int(QDialog::Rejected);
                }
                dynamic_cast<TQuorSavedlg&>(d).selectFile(chosen);
                return int(QDialog::Accepted);
            });
        }
        const QString written = c.printerFile ? own : chosen;
        const QByteArray old = "an older file, kept whole when the new one cannot be written";
        if (c.disk == Case::SizeLimit) {
            QFile file(written);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        } else if (c.disk == Case::FullDevice) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), written));
        }
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdOk);
        bool ran = false;
        TPrintOutcome outcome;
        {
            std::optional<FileSizeLimit> limit;
            if (c.disk == Case::SizeLimit) {
                limit.emplace(4096);
            }
            outcome = RunPrintJob(printer, nullptr, QStringLiteral("Weekly summary"), [&](QPrinter& p) {
                ran = true;
                return runJob(c.job, p);
            });
        }

        EXPECT_EQ(outcome, c.outcome);
        if (c.printerFile == nullptr) {
            EXPECT_EQ(dialogs.shownCount(), 1);
            EXPECT_EQ(offerCaption, QStringLiteral("No Installed Printers (PDF)"));
            EXPECT_EQ(ran, c.chosen != nullptr) << "the job runs only on a file chosen";
        }
        EXPECT_EQ(pdfPageCount(written), c.pages);
        if (c.disk == Case::SizeLimit) {
            QFile file(written);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), old) << "the old file stays whole";
        } else if (c.disk == Case::FullDevice) {
            EXPECT_EQ(QFileInfo(written).symLinkTarget(), QStringLiteral("/dev/full")) << "the link stays";
        } else if (c.pages == 0) {
            EXPECT_FALSE(QFile::exists(written)) << "no file but a whole one";
        }
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")).isEmpty())
            << "no half-written copy left";
        EXPECT_EQ(printer.outputFileName(), own) << "the printer keeps its own file";
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.shown().isEmpty());
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Cannot Print"));
            EXPECT_TRUE(boxes.shown().at(0).text.contains(QString::fromUtf8(c.box))) << boxes.shown().at(0).text.toStdString();
        }
    }
}

} // namespace
} // namespace kest::test
