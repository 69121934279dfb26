// The backup reminder when the program is closed: Backup starts the
// database utility; when the utility cannot be started the program stays
// open instead of ending with no backup made.

#include "JourneyClient.h"

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QPointer>

namespace kest::test {
namespace {

TEST(BackupReminderJourney, BackupOnClosingThatCannotStartTheUtilityKeepsTheProgramOpen)
{
    struct Case {
        const char* name;
        bool utilityStarts;
        bool closed;
    };
    const Case cases[] = {
        {"the utility starts: the program ends", true, true},
        {"the utility cannot start: the program stays", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JourneyClient client;
        ASSERT_TRUE(client.available());
        // A System user, and no backup was ever made: the reminder is due.
        QPointer<TPevForm> main = client.start(QStringLiteral("PEER"));
        ASSERT_NE(main, nullptr);
        ProgramStartRecorder starts(c.utilityStarts);
        ScriptedBoxes boxes;
        ScriptedDialogs dialogs;
        dialogs.then([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Backup Reminder!"));
            auto* backup = d.findChild<QPushButton*>(QStringLiteral("BackupBtn"));
            EXPECT_NE(backup, nullptr);
            if (backup != nullptr) {
                QTest::mouseClick(backup, Qt::LeftButton);
            }
            return d.result();
        });
        EXPECT_EQ(main->close(), c.closed);
        QApplication::processEvents();
        EXPECT_EQ(dialogs.shownCount(), 1);
        ASSERT_EQ(starts.starts().size(), 1);
        EXPECT_EQ(starts.starts()[0].arguments.mid(0, 2), (QStringList{QStringLiteral("/P"), client.fixture().serverDir()}));
        if (c.closed) {
            EXPECT_TRUE(boxes.shown().isEmpty());
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Backup Reminder!"));
            EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("The database utility could not be started:")));
            ASSERT_FALSE(main.isNull());
            EXPECT_TRUE(main->isVisible());
            client.stop();
        }
    }
}

} // namespace
} // namespace kest::test
