#include "data/gui/PrinterSetup.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QDialog>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the dialog saw when it came up.
struct Seen {
    bool pageSetup = false;
    bool ownPrinter = false;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// A step that records the dialog and then acts as the user: chooses
// Chosen (or leaves it) and closes with Result.
kest::test::ScriptedDialogs::Step userStep(Seen& seen, int result,
                                           std::optional<QPageLayout::Orientation> chosen = std::nullopt)
{
    return [&seen, result, chosen](QDialog& d) {
        auto* dialog = qobject_cast<QPageSetupDialog*>(&d);
        seen.pageSetup = dialog != nullptr;
        if (!dialog) {
            return int(QDialog::Rejected);
        }
        seen.ownPrinter = dialog->printer() == &Printer();
        seen.orientation = dialog->printer()->pageLayout().orientation();
        if (chosen) {
            dialog->printer()->setPageOrientation(*chosen);
        }
        return result;
    };
}

} // namespace

// Without any printer on the system the set-up still works, on a PDF writer.
TEST(PrinterSetup, WorksWithoutAPrinter)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        GTEST_SKIP() << "this machine has printers";
    }
    EXPECT_EQ(Printer().outputFormat(), QPrinter::PdfFormat);
}

TEST(PrinterSetup, OrientationGoesInAndComesBack)
{
    struct Case {
        const char* name;
        bool portrait;
        int result;
        std::optional<QPageLayout::Orientation> chosen;
        bool portraitAfter;
    } cases[] = {
        {"landscape kept", false, QDialog::Accepted, std::nullopt, false},
        {"portrait kept", true, QDialog::Accepted, std::nullopt, true},
        {"user turns to landscape", true, QDialog::Accepted, QPageLayout::Landscape, false},
        {"user turns to portrait", false, QDialog::Accepted, QPageLayout::Portrait, true},
        {"cancelled", false, QDialog::Rejected, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        kest::test::ScriptedDialogs dialogs;
        dialogs.then(userStep(seen, c.result, c.chosen));
        bool portrait = c.portrait;
        EXPECT_TRUE(ExecutePrinterSetup(portrait));
        EXPECT_EQ(dialogs.shownCount(), 1);
        EXPECT_TRUE(seen.pageSetup);
        EXPECT_TRUE(seen.ownPrinter);
        EXPECT_EQ(seen.orientation, c.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
        EXPECT_EQ(portrait, c.portraitAfter);
    }
}

// The real dialog comes up on the PDF writer too, and the orientation the
// user picks in it reaches the printer.
TEST(PrinterSetup, TheRealDialogAppliesTheUsersChoice)
{
    int shown = 0;
    kest::setDialogRunner([&shown](QDialog& d) {
        ++shown;
        QTimer::singleShot(0, &d, [&d] {
            auto* landscape = d.findChild<QRadioButton*>(QStringLiteral("landscape"));
            EXPECT_NE(landscape, nullptr);
            if (landscape) {
                landscape->click();
            }
            d.accept();
        });
        return d.exec();
    });
    bool portrait = true;
    EXPECT_TRUE(ExecutePrinterSetup(portrait));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(portrait);
}
