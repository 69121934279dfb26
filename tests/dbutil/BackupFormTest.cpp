// The utility's window on a real server directory: the tasks it offers,
// the page the command line opens, the action button, and the backup
// folder read from the settings.

#include "dbutil/BackupForm.h"
#include "data/settings/IniMemo.h"
#include "tests/support/TestSeams.h"
#include "tests/dbutil/NewSite.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
using kest::test::TempFolder;

QStringList taskCaptions(const TBackupFormState& state)
{
    QStringList list;
    for (const TAdmTask& t : state.tasks()) {
        list.append(t.caption);
    }
    return list;
}
} // namespace

TEST(BackupFormState, TasksByModeAndLevel)
{
    struct Case {
        bool sql;
        int level;
        QStringList tasks;
    };
    const QList<Case> cases = {
        {false, 0, {" Backup", " Compact/Repair", " Shutdown"}},
        {false, 1, {" Backup", " Compact/Repair", " Shutdown", " SQL Setup"}},
        {true, 1, {" Shutdown", " SQL Setup"}},
        {true, 0, {" Shutdown"}},
    };
    for (const Case& c : cases) {
        TBackupFormState state;
        state.useSql = c.sql;
        state.databaseLevel = c.level;
        EXPECT_EQ(taskCaptions(state), c.tasks) << c.sql << " " << c.level;
    }
    EXPECT_EQ(TBackupFormState::actionCaption(CompRepPage, true), "Compact/Repair");
    EXPECT_EQ(TBackupFormState::actionCaption(CompRepPage, false), "Repair");
    EXPECT_EQ(TBackupFormState::actionCaption(ShutPage, false), "Apply");
}

TEST(BackupFormState, ReadsTheSiteAndTheBackupFolder)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    TAdmCommandLine line;
    line.serverDir = server + "/";
    TBackupFormState state;
    state.LoadAdminSettings(line, QString());
    EXPECT_EQ(state.serverDir, server);
    EXPECT_EQ(state.DataDir, server + "/Database");
    EXPECT_EQ(state.runLogPath, server + "/Database.log");
    EXPECT_EQ(state.backupFolder, server + "/Backup");
    EXPECT_TRUE(state.actionEnabled(BackPage));
    // A folder equal to the server directory, in any case, gets "/Backup".
    EXPECT_EQ(state.NormalizeBackupPath(server.toUpper() + "/"), server.toUpper() + "/Backup");
    state.backupFolder.clear();
    EXPECT_FALSE(state.actionEnabled(BackPage));

    // LastBackup is read whether it was written with "." or ",".
    TIniMemo ini(state.settingsFile);
    QStringList shown;
    for (const QString& stored : {QStringLiteral("46372.5"), QStringLiteral("46372,5")}) {
        ini.WriteString("Database Admin", "LastBackup", stored);
        state.ReadLastRunDates();
        EXPECT_NE(state.lastBackupText, stored);
        shown.append(state.lastBackupText);
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_TRUE(shown[0].contains("2026")) << shown[0].toStdString();
}

TEST(BackupForm, CommandLineChoosesThePage)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    struct Case {
        const char* name;
        QStringList args;
        bool sql;
        TAdmPage page;
        QString action;
        bool compact;
    };
    const QList<Case> cases = {
        {"none", {}, false, BackPage, "Backup", true},
        {"repair", {"/Repair"}, false, CompRepPage, "Repair", false},
        {"tab 2", {"/T", "2"}, false, CompRepPage, "Compact/Repair", true},
        {"tab 3", {"/T", "3"}, false, ShutPage, "Apply", true},
        {"sql tab 1", {"/T", "1"}, true, ShutPage, "Apply", true},
    };
    for (const Case& c : cases) {
        TIniMemo ini(QDir(server).filePath("KestSys.ini"));
        ini.WriteBool("Settings", "UseSQL", c.sql);
        QStringList args{"KestAdm", "/P", server};
        args += c.args;
        TBackupForm form(TAdmCommandLine::parse(args), QString());
        EXPECT_EQ(form.page(), c.page) << c.name;
        auto* doit = form.findChild<QPushButton*>("DoitButton");
        EXPECT_EQ(doit->text(), c.action) << c.name;
        EXPECT_EQ(form.findChild<QCheckBox*>("CompactCheck")->isChecked(), c.compact) << c.name;
        // Backup and compact/repair run here; the Shutdown page's Apply waits for a change.
        EXPECT_EQ(doit->isEnabled(), c.page != ShutPage) << c.name;
        // Stop on Error belongs to the two table runs.
        EXPECT_EQ(form.findChild<QCheckBox*>("HaltOnErrorBox")->isVisibleTo(&form), c.page != ShutPage) << c.name;
    }
}

TEST(BackupForm, EmptyFolderDisablesTheBackup)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    TBackupForm form(TAdmCommandLine::parse({"KestAdm", "/P", server}), QString());
    auto* doit = form.findChild<QPushButton*>("DoitButton");
    auto* path = form.findChild<QLineEdit*>("PathEdit");
    EXPECT_TRUE(doit->isEnabled());
    path->clear();
    EXPECT_FALSE(doit->isEnabled());
    path->setText(folder.file("elsewhere"));
    EXPECT_TRUE(doit->isEnabled());
}
