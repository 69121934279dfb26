// The utility's window when what an action needs fails: the action's
// error box, nothing reported as done, and a window that can go on.

#include "data/settings/IniMemo.h"
#include "dbutil/BackupForm.h"
#include "tests/dbutil/BrokenSite.h"
#include "tests/dbutil/NewSite.h"
#include "tests/support/TestSeams.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kest::test::ScriptedBoxes;
using kest::test::TempFolder;

QString readLog(const QString& server)
{
    QFile f(QDir(server).filePath("Database.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList captions(const ScriptedBoxes& boxes)
{
    QStringList out;
    for (const auto& b : boxes.shown()) {
        out.append(b.caption);
    }
    return out;
}

} // namespace

TEST(ActionFailure, InteractiveActionReportsItsFailureAndTheWindowStaysUsable)
{
    struct Case {
        const char* name;
        QStringList args; // after "KestAdm /P <server>"
        std::function<void(const QString& server)> prepare;
        std::function<void(TBackupForm& form)> act;
        QStringList boxes;    // captions, in order, after the window was made
        int failureBox;       // the one that tells why
        QString errorPart;    // in its text
        QString section, key; // a setting the action must leave as it was
    };
    const auto clickAction = [](TBackupForm& form) { form.findChild<QPushButton*>("DoitButton")->click(); };
    // The message names the file that stands in the way: the settings' lock.
    const QString notWritable = "KestSys.ini.lock\" cannot be opened";
    const QList<Case> cases = {
        {"backup, settings not writable",
         {"/B", "@backup"},
         kest::test::blockSettingsWrites,
         clickAction,
         {"Cannot Backup", "Backup Failed"},
         0,
         notWritable,
         "Database Admin",
         "LastBackup"},
        {"compact, settings not writable",
         {"/T", "2"},
         kest::test::blockSettingsWrites,
         clickAction,
         {"Cannot Compact/Repair", "Compact/Repair Failed"},
         0,
         notWritable,
         "Database Admin",
         "LastCompact"},
        {"shutdown, settings not writable",
         {"/T", "3"},
         kest::test::blockSettingsWrites,
         [&](TBackupForm& form) {
             form.findChild<QCheckBox*>("ManualShutdown")->click();
             clickAction(form);
         },
         {"Confirm Kest Shutdown", "Cannot Apply Shutdown"},
         1,
         notWritable,
         "Shutdown",
         "Shutdown"},
        // What an unattended upload starts; the button waits for a connection.
        {"upload, data folder missing",
         {"/T", "4"},
         kest::test::removeDataFolder,
         [](TBackupForm& form) { form.DoUpload(); },
         {"Cannot Upload"},
         0,
         "",
         "Settings",
         "SQLLoaded"},
        {"active database switch, settings not writable",
         {"/T", "4"},
         kest::test::blockSettingsWrites,
         [](TBackupForm& form) { form.findChild<QPushButton*>("SQLBtn")->click(); },
         {"Set SQL Database Active", "Cannot Change Active Database"},
         1,
         notWritable,
         "Settings",
         "UseSQL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString server = makeServer(folder.file("server"));
        const QString ini = QDir(server).filePath("KestSys.ini");
        TIniMemo(ini).WriteInteger("Settings", "SQLLoaded", 1); // the switch to SQL is offered
        const QString settingBefore = TIniMemo(ini).ReadString(c.section, c.key);
        c.prepare(server);
        QStringList args{"KestAdm", "/P", server};
        for (QString a : c.args) {
            args.append(a.replace("@", folder.path() + "/"));
        }
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(kest::IdYes);
        TBackupForm form(TAdmCommandLine::parse(args), QString());
        const qsizetype before = boxes.shown().size();
        const QString logBefore = readLog(server);
        c.act(form);
        ASSERT_EQ(captions(boxes).mid(before), c.boxes);
        const QString why = boxes.shown()[before + c.failureBox].text;
        EXPECT_TRUE(why.contains(c.errorPart)) << why.toStdString();
        // Nothing reported as done, nor written as if it were.
        const QString log = readLog(server).mid(logBefore.size());
        EXPECT_FALSE(log.contains("Completed")) << log.toStdString();
        if (c.boxes[c.failureBox] != "Cannot Change Active Database") { // a run's failure reaches its log
            EXPECT_TRUE(log.contains(why)) << log.toStdString();
        }
        EXPECT_EQ(TIniMemo(ini).ReadString(c.section, c.key), settingBefore);
        // The window goes on: no run holds it, the task list and Cancel work.
        EXPECT_FALSE(form.run().busy());
        EXPECT_TRUE(form.findChild<QListWidget*>("Choices")->isEnabled());
        EXPECT_TRUE(form.findChild<QPushButton*>("CancelButton")->isEnabled());
        if (form.page() == BackPage || form.page() == CompRepPage) {
            EXPECT_TRUE(form.findChild<QPushButton*>("DoitButton")->isEnabled());
        }
        if (form.page() == SQLPage) {
            EXPECT_TRUE(form.findChild<QLineEdit*>("SQLHostEdit")->isEnabled());
            EXPECT_EQ(form.findChild<QListWidget*>("Choices")->count(), 4);
            EXPECT_TRUE(form.findChild<QPushButton*>("StandardBtn")->isChecked());
        }
    }
}
