// Help > ReadMe on a site as the project's tool makes it: the site's
// release notes show, with no error; without the file the window says why.

#include "JourneyClient.h"

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTextBrowser>

namespace kest::test {
namespace {

TEST(ReadmeJourney, ANewSiteShowsItsReleaseNotesAndAMissingFileIsExplained)
{
    JourneyClient client;
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    auto* readme = main->findChild<QAction*>(QStringLiteral("Readme1"));
    ASSERT_NE(readme, nullptr);
    // Opens the window once and returns its text as plain text. The handler is queued before the
    // trigger because it reads the browser while the dialog is up; if no dialog opens, the result
    // stays empty and the text checks below fail.
    const auto shownText = [&] {
        QString shown;
        ScriptedDialogs dialogs;
        dialogs.then([&shown](QDialog& d) {
            shown = d.findChild<QTextBrowser*>(QStringLiteral("HTMLViewer"))->toPlainText();
            return int(QDialog::Accepted);
        });
        readme->trigger();
        QApplication::processEvents();
        return shown;
    };
    {
        // Each half has its own boxes, so the count of one in the second half owes nothing to the
        // first.
        ScriptedBoxes boxes;
        const QString shown = shownText();
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Read Me"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("ReadMe in the section [Settings] of KestSys.ini")))
            << shown.toStdString();
    }
    // The same client keeps running, so the second opening has to notice that the file is gone and
    // not show the earlier text again.
    const QString file = QDir(client.fixture().serverDir()).filePath(QStringLiteral("ReadMe.HTM"));
    ASSERT_TRUE(QFile::remove(file));
    {
        ScriptedBoxes boxes;
        boxes.answer(IdOk);
        const QString shown = shownText();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Cannot load readme"));
        // After the box is answered the window still opens, and its text gives the full path of
        // the removed file.
        EXPECT_TRUE(shown.contains(file)) << shown.toStdString();
    }
}

} // namespace
} // namespace kest::test
