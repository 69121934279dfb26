// The system information dialog: its pages' rows from a real server
// directory (maintenance ages, the shutdown schedule, the user's access
// level, the users working now), a server query that fails, and the
// dialog's pages and buttons.

#include "ClientServer.h"

#include "client/admin/AboutInfoForm.h"
#include "controls/grid/InfoGrid.h"
#include "data/services/GeneralUtils.h"
#include "data/routines/DBIUtils.h"
#include "tests/support/ScriptedDialogs.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

namespace kest::test {
namespace {

// A fixed moment handed to the page in place of the clock, so the expected ages never change.
const QDateTime now(QDate(2024, 3, 10), QTime(12, 0));

QString valueOf(const InfoRows& rows, const QString& caption)
{
    for (const auto& [c, v] : rows) {
        if (c == caption) {
            return v;
        }
    }
    return QStringLiteral("<none>");
}

class SystemInformation : public ClientServer {};

// The schedule values are the same in both cases and only ShutdownActive differs, so "Disabled"
// must come from that switch and not from missing values.
TEST_P(SystemInformation, MaintenanceRowsTellAgesAndTheSchedule)
{
    const QString admin = QStringLiteral("Database Admin");
    programState().SystemSettings->WriteString(admin, "BackupPath", "/backups/kest");
    // Three days and two and a half hours before the fixed moment, which the page reports as 3
    // days.
    programState().SystemSettings->WriteString(admin, "LastCompact", "2024-03-07 09:30:00");
    struct Case {
        const char* name;
        bool active;
        QStringList shutdown;   // day, time, duration
    } cases[] = {
        {"no schedule", false, {"Disabled", "Disabled", "Disabled"}},
        {"every Sunday night", true, {"Sunday", "1:00 AM  to  2:30 AM", "1 hour and 30 minutes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().SystemSettings->WriteBool(admin, "ShutdownActive", c.active);
        // Day 1 is shown as Sunday. The start is hour 1 with no minutes written, and the end is
        // 2:30, which gives the duration of 1 hour and 30 minutes.
        programState().SystemSettings->WriteInteger(admin, "DisableDay", 1);
        programState().SystemSettings->WriteInteger(admin, "DisableHour", 1);
        programState().SystemSettings->WriteInteger(admin, "EnableHour", 2);
        programState().SystemSettings->WriteInteger(admin, "EnableMin", 30);
        InfoRows rows;
        TAboutInfoPages::FillMaintenancePage(rows, now);
        QStringList shutdown;
        for (const char* caption : {"Shutdown Day:", "Shutdown Time:", "Shutdown Duration:"}) {
            shutdown.append(valueOf(rows, caption));
        }
        EXPECT_EQ(shutdown, c.shutdown);
        if (programState().SQLMode) {
            // The server's backups are not the program's: only the schedule.
            EXPECT_EQ(rows.size(), 4);
            continue;
        }
        EXPECT_EQ(valueOf(rows, "Backup Path:"), "/backups/kest");
        // LastBackup is never written. The row is still there with an empty value, and the row
        // after it says why.
        EXPECT_EQ(valueOf(rows, "Last Backup:"), "");
        // Stops the test before rows[2] and rows[5] are read from a list that is too short.
        ASSERT_GE(rows.size(), 6);
        EXPECT_EQ(rows[2], (QPair<QString, QString>{"", "No Backup has been completed"}));
        // Only the date is compared, in the system's own format; the time after it is left open.
        EXPECT_TRUE(valueOf(rows, "Last Compact:").startsWith(QLocale().toString(QDate(2024, 3, 7), kest::systemDateFormat())));
        EXPECT_EQ(rows[5], (QPair<QString, QString>{"", "Compact is 3 day(s) old"}));
    }
}

// AddSQLValue runs an expression on the server and appends its result as rows. A failing query
// gives "unknown" and does not stop the ones after it. A value with line breaks is split, so 'one'
// and 'two' become two rows, the second without a caption, and the trailing tab is dropped.
TEST_P(SystemInformation, ServerValuesAndAFailedQuery)
{
    InfoRows rows;
    TAboutInfoPages::AddSQLValue(rows, "Sum:", "1 + 1");
    TAboutInfoPages::AddSQLValue(rows, "Broken:", "no_such_function()");
    TAboutInfoPages::AddSQLValue(rows, "Lines:", "'one' || char(13) || char(10) || 'two' || char(9)");
    const InfoRows expected{{"Sum:", "2"}, {"Broken:", "unknown"}, {"Lines:", "one"}, {"", "two"}};
    if (GetParam() == DbDriver::Standard) {
        EXPECT_EQ(rows, expected);
    } else {
        // PostgreSQL spells char() chr(): the third query fails there alone.
        EXPECT_EQ(rows.mid(0, 2), expected.mid(0, 2));
        InfoRows server;
        // This is SQL Server's spelling, yet the answer has to be PostgreSQL's own version text.
        TAboutInfoPages::AddSQLValue(server, "Version:", "@@version");
        EXPECT_TRUE(server.first().second.startsWith("PostgreSQL")) << server.first().second.toStdString();
    }
}

TEST_P(SystemInformation, AccessLevelAndActiveUsers)
{
    struct Case {
        const char* group;
        QString text;
        bool utility;
    } cases[] = {
        {"Guest", "Guest (View only, cannot edit)", false},
        {"Admin",
         "Admin (" +
             [] {
                 // Runs while the array is being built, before the loop. The group must be Admin
                 // at this moment for the rights text to be that group's; the loop then sets the
                 // group again for each case.
                 programState().Permissions.SetGroup("Admin");
                 return programState().Permissions.GetRightsText();
             }()
             + ")",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        programState().Permissions.SetGroup(c.group);
        EXPECT_EQ(TAboutInfoPages::AccessLevelText(), c.text);
        EXPECT_EQ(TAboutInfoPages::CanRunDatabaseUtility(), c.utility);
    }

    // The user and network names are set before ConnectUser, because the last row is expected to
    // show both.
    programState().LoginInfo.UserID = "ANN";
    programState().LoginInfo.NetUserName = GetNetUserName();
    clientState().WorkData->ConnectUser();
    InfoRows rows;
    TAboutInfoPages::FillActiveUsersPage(rows);
    // One connected user makes five rows: the count, a row not checked here, the column headings,
    // a dashed row and the user.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], (QPair<QString, QString>{"Connected Users:", "1"}));
    EXPECT_EQ(rows[2], (QPair<QString, QString>{"User ID:", "Network ID:"}));
    EXPECT_EQ(rows[3], (QPair<QString, QString>{"-", "-"}));
    EXPECT_EQ(rows[4], (QPair<QString, QString>{QStringLiteral("ANN"), GetNetUserName()}));
}

// One data pane and one button panel serve the pages by changing parent as the tab changes, so the
// parent widget shows where they are. Rows() likewise gives the rows of the page now shown.
TEST_P(SystemInformation, TheDialogMovesItsGridAndButtonsOntoThePageShown)
{
    programState().Permissions.SetGroup("Guest");
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        auto& form = static_cast<TAboutInfoForm&>(d);
        EXPECT_EQ(form.windowTitle(), "System Information");
        EXPECT_EQ(form.Notebook->count(), 4);
        EXPECT_EQ(form.DataPane->parentWidget(), form.Notebook->widget(0));
        EXPECT_EQ(valueOf(form.Rows(), "Access Level:"), "Guest (View only, cannot edit)");
        // The grid may have more rows than the page has values, but never fewer.
        EXPECT_EQ(form.InfoGrid->rowCount() >= form.Rows().size(), true);
        EXPECT_TRUE(form.ButtonPanel->isHidden());

        // On this page the button panel joins the data pane. The utility button is shown but
        // disabled for a Guest, matching CanRunDatabaseUtility in the test above.
        form.Notebook->setCurrentIndex(3);
        EXPECT_EQ(form.DataPane->parentWidget(), form.Notebook->widget(3));
        EXPECT_EQ(form.ButtonPanel->parentWidget(), form.Notebook->widget(3));
        EXPECT_FALSE(form.DatabaseUtilBtn->isHidden());
        EXPECT_FALSE(form.DatabaseUtilBtn->isEnabled());   // a Guest's level is 0
        EXPECT_TRUE(form.PeopleButton->isHidden());

        form.Notebook->setCurrentIndex(1);
        if (!programState().SQLMode) {
            EXPECT_EQ(valueOf(form.Rows(), "Type:"), "SQLite Tables");
            // The dialog shows the resolved path, so the expected one is resolved too; a temporary
            // folder may be reached through a symbolic link.
            EXPECT_EQ(valueOf(form.Rows(), "Database Path:"),
                      QFileInfo(programState().DatabaseDir).canonicalFilePath());
        }
        return int(QDialog::Accepted);
    });
    ShowSystemInformation();
    EXPECT_EQ(dialogs.shownCount(), 1);
}

// The TEST_P bodies above run only for the parameters an instantiation supplies, so without this
// line none of them would run.
KEST_ON_EVERY_DRIVER(SystemInformation);

} // namespace
} // namespace kest::test
