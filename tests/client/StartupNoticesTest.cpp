// The Read Me window (when it opens, what it records, a missing file) and
// the welcome window (one at a time, placed over its owner, its setting
// and buttons).

#include "client/dialogs/IntroForm.h"
#include "client/dialogs/ReadmeForm.h"
#include "controls/dialogs/PrintJob.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "tests/support/PdfFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

using kest::test::ScriptedDialogs;

// Gives each test its own folder as the server directory, with two empty settings files in it.
// KestSys.ini holds the current readme number and Kest.ini holds the user's answer. The state set
// here is program-wide, so the destructor has to undo it or the next test would start with it.
class StartupNotices : public ::testing::Test {
protected:
    StartupNotices()
    {
        programState().ServerDir = folder_.path();
        // Both settings files exist by the time any notice shows.
        for (const char* name : {"KestSys.ini", "Kest.ini"}) {
            QFile f(folder_.file(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Opened only after the loop above has created and closed both files.
        programState().SystemSettings = std::make_unique<TIniMemo>(folder_.file("KestSys.ini"));
        programState().AppInfo.Registry = std::make_unique<TIniMemo>(folder_.file("Kest.ini"));
        programState().AppInfo.ProductName = "Kest";
    }
    // The body of a destructor runs before the members are destroyed, so both settings objects are
    // released while folder_ still exists. IntroAtStartup goes back to true because the welcome
    // test changes it through ReadIntroSetting and the check box.
    ~StartupNotices() override
    {
        programState().SystemSettings.reset();
        programState().AppInfo.Registry.reset();
        programState().ServerDir.clear();
        clientState().IntroAtStartup = true;
    }
    // A failed ASSERT in here leaves only this helper. The calling test carries on and fails
    // later, when the notes are not found.
    void writeReadme(const QString& html)
    {
        QFile f(folder_.file("ReadMe.HTM"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html.toUtf8());
    }
    // The default of -99 tells a key that was never stored from a stored 0, which is the answer
    // "show it again".
    int acknowledged() { return programState().AppInfo.Registry->ReadInteger("Settings", "ReadMe", -99); }

    kest::test::TempFolder folder_;
};

// Each case sets the current number and the acknowledged one, opens the window through ShowReadme
// and compares what Kest.ini holds afterwards. The start-up path stores an answer even when the
// box is untouched (6 becomes 0), while the menu path stores one only after a click (7 stays 7).
TEST_F(StartupNotices, ReadmeOpensForANewNumberAndRecordsTheAnswer)
{
    writeReadme("<p>Release 7 notes</p>");
    struct Case {
        const char* name;
        // Written to KestSys.ini as the number of the readme now on offer.
        int current;
        int acknowledged;   // -1: never stored
        bool atStartup;
        bool clickBox;      // the user clicks the check box once
        bool opens;
        // The box starts ticked at start-up and clear from the menu, so the same single click
        // means opposite things on the two paths.
        bool tickedAtFirst;
        int stored;         // -99: nothing stored
    };
    const Case cases[] = {
        {"a new readme at start-up, left ticked: shown again next time", 7, 6, true, false, true, true, 0},
        {"a new readme at start-up, box cleared: acknowledged", 7, 6, true, true, true, true, 7},
        {"an acknowledged readme does not open at start-up", 7, 7, true, false, false, false, 7},
        {"readme number 0 never opens by itself", 0, -1, true, false, false, false, -99},
        {"from the menu it opens anyway and records nothing untouched", 7, 7, false, false, true, false, 7},
        {"from the menu, ticking the box asks for it again", 7, 7, false, true, true, false, 0},
        {"from the menu with no readme number, the file still shows", 0, -1, false, false, true, false, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().SystemSettings->WriteInteger("Settings", "ReadMe", c.current);
        {
            // Truncating removes the answer left by the case before, so a case with -1 really has
            // no key. The inner block closes the file, which puts its text on disk before Reload
            // reads it.
            QFile f(folder_.file("Kest.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (c.acknowledged >= 0) {
                f.write(QString("[Settings]\nReadMe=%1\n").arg(c.acknowledged).toUtf8());
            }
        }
        programState().AppInfo.Registry->Reload();
        // Made anew for each case, so shownCount starts from zero every time.
        ScriptedDialogs dialogs;
        // Runs only if a dialog opens. In the cases where none should, the step stays unused and
        // the count below proves it.
        dialogs.then([&c](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Kest Read Me");
            EXPECT_TRUE(d.findChild<QTextBrowser*>("HTMLViewer")->toPlainText().contains("Release 7 notes"));
            auto* box = d.findChild<QCheckBox*>("ShowAgainCheck");
            EXPECT_EQ(box->isChecked(), c.tickedAtFirst);
            // At start-up the click clears a ticked box, and 7 is stored as acknowledged. From the
            // menu it ticks a clear box, and 0 is stored so that the readme comes back.
            if (c.clickBox) {
                box->click();
            }
            return int(QDialog::Accepted);
        });
        ShowReadme(c.atStartup);
        EXPECT_EQ(dialogs.shownCount(), c.opens ? 1 : 0);
        EXPECT_EQ(acknowledged(), c.stored);
    }
}

// No ReadMe.HTM is written here, and the folder is new for each test, so the load has to fail. The
// user is told twice: in a message box, and then in the viewer, whose text names the full path.
TEST_F(StartupNotices, AMissingReadmeFileIsReportedAndTheViewerSaysWhy)
{
    kest::test::ScriptedBoxes boxes;
    // The box is modal and needs its answer lined up before ShowReadme is called.
    boxes.answer(kest::IdOk);
    ScriptedDialogs dialogs;
    dialogs.then([this](QDialog& d) {
        const QString shown = d.findChild<QTextBrowser*>("HTMLViewer")->toPlainText();
        EXPECT_TRUE(shown.startsWith("The release notes cannot be shown.")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(folder_.file("ReadMe.HTM"))) << shown.toStdString();
        return int(QDialog::Accepted);
    });
    ShowReadme(false);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Cannot load readme");
    EXPECT_TRUE(boxes.shown()[0].text.contains("ReadMe.HTM")) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(boxes.shown()[0].icon, kest::BoxIcon::Stop);
}

// Without a printer the Read Me's Print asks for a PDF file, as every
// window's Print does, and writes the notes there.
TEST_F(StartupNotices, ReadmePrintWithoutAPrinterWritesThePdfFileChosen)
{
    if (!PrinterNeedsFile(QPrinter())) {
        GTEST_SKIP() << "this system has a printer";
    }
    writeReadme("<p>Release 7 notes</p>");
    const QString pdf = folder_.file("readme.pdf");
    QString offer;
    ScriptedDialogs dialogs;
    // The steps are used in the order the dialogs open. The click opens the file dialog while this
    // first step is still running, so the second step runs nested inside it and the Read Me closes
    // last.
    dialogs.then([](QDialog& d) {
        d.findChild<QPushButton*>("PrintBtn")->click();
        return int(QDialog::Accepted);
    });
    dialogs.then([&](QDialog& d) {
        offer = d.windowTitle();
        // The cast to a reference throws if some other dialog opens here, so a wrong window cannot
        // pass unnoticed.
        dynamic_cast<TQuorSavedlg&>(d).selectFile(pdf);
        return int(QDialog::Accepted);
    });
    kest::test::ScriptedBoxes boxes;
    ShowReadme(false);
    EXPECT_EQ(dialogs.shownCount(), 2);
    EXPECT_EQ(offer, "No Installed Printers (PDF)");
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(kest::test::pdfPageCount(pdf), 1);
    EXPECT_TRUE(kest::test::pdfText(pdf).contains("Release 7 notes"));
}

// ShowWelcome returns while the window is still open, so the test can act on it directly. The
// pointer it returns is good only until the window is closed and its deferred deletion is
// delivered.
TEST_F(StartupNotices, TheWelcomeWindowIsSingleAndCentredOverItsOwnerEachTimeItOpens)
{
    QWidget owner;
    owner.setGeometry(200, 150, 800, 600);
    owner.show();
    TIntroForm* first = ShowWelcome(&owner, {});
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(first->pos(), TIntroForm::CentredOver(owner.frameGeometry(), first->size()));

    // Shown again while open: the same window, left where the user put it.
    first->move(5, 5);
    EXPECT_EQ(ShowWelcome(&owner, {}), first);
    EXPECT_EQ(first->pos(), QPoint(5, 5));

    // Esc closes and frees it; the next one is centred again over its owner.
    QPointer<TIntroForm> guard(first);
    QTest::keyClick(first, Qt::Key_Escape);
    // No event loop runs in the test, so the deletion that closing has posted must be delivered by
    // hand. Without this the guard would still point at the old window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // The owner moves first, so a position remembered from the first window would not match.
    owner.move(300, 250);
    TIntroForm* second = ShowWelcome(&owner, {});
    EXPECT_EQ(second->pos(), TIntroForm::CentredOver(owner.frameGeometry(), second->size()));
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(StartupNotices, WelcomePlacementStaysOnTheScreen)
{
    // Across, 100 + 600/2 - 200/2 = 300; down, 100 + 400/2 - 100/2 = 250.
    EXPECT_EQ(TIntroForm::CentredOver(QRect(100, 100, 600, 400), QSize(200, 100)), QPoint(300, 250));
    // A window larger than its owner would land at (-150, -110), and both coordinates are raised
    // to 0.
    EXPECT_EQ(TIntroForm::CentredOver(QRect(0, 0, 100, 80), QSize(400, 300)), QPoint(0, 0));
    // Each coordinate is limited by itself: across, -50 + 50 - 20 = -20 becomes 0, while down, 10
    // + 40 - 20 = 30 stays.
    EXPECT_EQ(TIntroForm::CentredOver(QRect(-50, 10, 100, 80), QSize(40, 40)), QPoint(0, 30));
}

TEST_F(StartupNotices, TheWelcomeSettingAndButtons)
{
    programState().AppInfo.Registry->WriteBool("Settings", "ShowIntro", false);
    // Copies the stored setting into the client's state, which is what the next line reads.
    ReadIntroSetting();
    EXPECT_FALSE(clientState().IntroAtStartup);
    TIntroForm* w = ShowWelcome(nullptr, {});
    auto* box = w->findChild<QCheckBox*>("ShowCheck");
    EXPECT_FALSE(box->isChecked());
    // The click takes effect at once: the file and the client's state both change while the window
    // is still open.
    box->click();
    EXPECT_TRUE(programState().AppInfo.Registry->ReadBool("Settings", "ShowIntro", false));
    EXPECT_TRUE(clientState().IntroAtStartup);

    // Each button gives up the place on top before what it opens appears
    // (what the other two open is a journey of the assembled client).
    ASSERT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    kest::test::ScriptedBoxes boxes;
    boxes.answer(kest::IdOk);
    // The message box appears inside this click, so its answer is lined up beforehand.
    w->findChild<QPushButton*>("HelpBtn")->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Help is not installed.");
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
