// The utility's window on a real server directory: the tasks it offers,
// the page the command line opens, the action button, and the backup
// folder read from the settings.

#include "dbutil/BackupForm.h"
#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "data/settings/Scrambler.h"
#include "tests/support/TestSeams.h"
#include "tests/dbutil/NewSite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {
using kest::test::TempFolder;

// Checks the utility's window at two levels: TBackupFormState alone, which works out tasks,
// captions and folders from the settings, and TBackupForm, driven through its real widgets. The
// tests build a server directory with makeServer, write any settings they need, and then create
// the state or the form, which reads them while loading. Widgets are found by object name, so
// renaming one in the form breaks these tests. Clicks take effect before click() returns, so
// results are checked right after it.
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
    // SQL mode removes Backup and Compact/Repair, and a level of 1 adds SQL Setup. The two
    // settings act independently, so the four combinations cover them. The leading space belongs
    // to the caption.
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
    // The flag is the state of the compact check box; it changes the caption on the compact/repair
    // page.
    EXPECT_EQ(TBackupFormState::actionCaption(CompRepPage, true), "Compact/Repair");
    EXPECT_EQ(TBackupFormState::actionCaption(CompRepPage, false), "Repair");
    EXPECT_EQ(TBackupFormState::actionCaption(ShutPage, false), "Apply");
}

TEST(BackupFormState, ReadsTheSiteAndTheBackupFolder)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    TAdmCommandLine line;
    // The trailing slash is deliberate: the loaded serverDir must come out without it, or the
    // paths built from it would not match.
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
    // A decimal comma must parse to the same moment as a point. The text shown must also differ
    // from the stored one, which catches a fallback that displays the raw number.
    for (const QString& stored : {QStringLiteral("46372.5"), QStringLiteral("46372,5")}) {
        ini.WriteString("Database Admin", "LastBackup", stored);
        state.ReadLastRunDates();
        EXPECT_NE(state.lastBackupText, stored);
        shown.append(state.lastBackupText);
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_TRUE(shown[0].contains("2026")) << shown[0].toStdString();
}

TEST(BackupFormState, ALegacySqlPasswordIsReadWithTheSitesScramblerKey)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    // The key is stored in the settings as three numbers, and the password below is scrambled with
    // that same key, so reading it with another key would not give the text back.
    const kest::ScrambleKey site{0x4321, 0x0203, 0x1357};
    {
        TIniMemo ini(server + "/KestSys.ini");
        ini.WriteInteger(QLatin1String(kest::ScrambleSection), QLatin1String(kest::ScrambleStartKey), site.start);
        ini.WriteInteger(QLatin1String(kest::ScrambleSection), QLatin1String(kest::ScrambleMultiplierKey),
                         site.multiplier);
        ini.WriteInteger(QLatin1String(kest::ScrambleSection), QLatin1String(kest::ScrambleAddendKey), site.addend);
        ini.WriteString("Settings", "Driver", kest::SupportedSQLDriver);
        ini.WriteString(kest::SupportedSQLDriver, "Password", ScrambleToHex("old secret", site));
    }
    TAdmCommandLine line;
    line.serverDir = server;
    TBackupFormState state;
    state.LoadAdminSettings(line, QString());

    // The connection is handed no key, just the settings. LoadAdminSettings has to run before
    // this, as it is the step under test that makes the site's password readable.
    TIniMemo ini(state.settingsFile);
    TQuorSQLConnect connection;
    connection.LoadSettings(ini);
    EXPECT_EQ(connection.Password, "old secret");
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
    // /Repair sets both flags in the parser, yet the window shows plain Repair with the compact
    // box unticked. In SQL mode, tab 1 has no Backup page to open and lands on ShutPage.
    const QList<Case> cases = {
        {"none", {}, false, BackPage, "Backup", true},
        {"repair", {"/Repair"}, false, CompRepPage, "Repair", false},
        {"tab 2", {"/T", "2"}, false, CompRepPage, "Compact/Repair", true},
        {"tab 3", {"/T", "3"}, false, ShutPage, "Apply", true},
        {"sql tab 1", {"/T", "1"}, true, ShutPage, "Apply", true},
    };
    for (const Case& c : cases) {
        TIniMemo ini(QDir(server).filePath("KestSys.ini"));
        // The cases share one server directory, so UseSQL is written for each of them, and before
        // the form is created, because the form picks its page while it is being constructed.
        ini.WriteBool("Settings", "UseSQL", c.sql);
        QStringList args{"KestAdm", "/P", server};
        args += c.args;
        // The form is never shown in this test, so visibility is asked relative to the form;
        // isVisible() would be false for all its widgets.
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

TEST(BackupForm, OpensCentredOnTheScreen)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    TBackupForm form(TAdmCommandLine::parse({"KestAdm", "/P", server}), QString());
    form.show();
    // The window system may place the window and add its frame only once events are handled, so
    // the geometry is read after that.
    QApplication::processEvents();
    const QRect area = form.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(form.frameGeometry())) << "on the screen";
    // Within what the desktop's frame, unknown before the window shows, adds.
    const QPoint off = form.frameGeometry().center() - area.center();
    // The allowance is half of what the frame adds, plus one pixel for rounding. A frame adding 4
    // pixels in width allows the centre to be off by 4 / 2 + 1 = 3.
    EXPECT_LE(std::abs(off.x()), (form.frameGeometry().width() - form.width()) / 2 + 1);
    EXPECT_LE(std::abs(off.y()), (form.frameGeometry().height() - form.height()) / 2 + 1);
}

TEST(BackupForm, EmptyFolderDisablesTheBackup)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    TBackupForm form(TAdmCommandLine::parse({"KestAdm", "/P", server}), QString());
    auto* doit = form.findChild<QPushButton*>("DoitButton");
    auto* path = form.findChild<QLineEdit*>("PathEdit");
    EXPECT_TRUE(doit->isEnabled());
    // Editing the text alone must update the button; nothing else refreshes it here.
    path->clear();
    EXPECT_FALSE(doit->isEnabled());
    path->setText(folder.file("elsewhere"));
    EXPECT_TRUE(doit->isEnabled());
}

TEST(BackupForm, DayOfWeekAndBrowseShowTheFolderTheBackupUses)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    // The clock is replaced before the form is created and stays so for the whole test, as the day
    // part is worked out again on later clicks.
    kest::test::FakeClock monday; // Day2
    TBackupForm form(TAdmCommandLine::parse({"KestAdm", "/P", server}), QString());
    auto* path = form.findChild<QLineEdit*>("PathEdit");
    auto* days = form.findChild<QCheckBox*>("BackupDaysBox");
    auto* browse = form.findChild<QPushButton*>("BrowseDest");
    ASSERT_TRUE(path && days && browse);
    ASSERT_EQ(path->text(), server + "/Backup");
    // click() toggles the box, so the state carries on from step to step: on here, off after the
    // next click, on again after the third, and still on while browsing.
    days->click();
    EXPECT_EQ(path->text(), server + "/Backup/Day2");
    days->click();
    EXPECT_EQ(path->text(), server + "/Backup");
    // Another day's folder typed in becomes today's.
    path->setText(server + "/Backup/Day6");
    // The old day part is replaced, not extended: Day6 becomes Day2, never Day6/Day2.
    days->click();
    EXPECT_EQ(path->text(), server + "/Backup/Day2");

    // Browse starts at the folder shown; a chosen folder gets today's day part.
    QStringList starts;
    QString answer = folder.file("chosen");
    // Takes the place of the folder dialog. The answer is captured by reference, so clearing it
    // later makes the next browse behave like a cancelled dialog.
    form.pickFolder = [&](const QString& start) {
        starts.append(start);
        return answer;
    };
    path->setText(server + "/Backup/Day5");
    browse->click();
    // Day5 was typed while the box was ticked, so browsing first turns it into today's Day2 and
    // starts from there.
    EXPECT_EQ(starts, QStringList{server + "/Backup/Day2"});
    EXPECT_EQ(path->text(), folder.file("chosen") + "/Day2");
    // Nothing chosen: the folder stays.
    answer.clear();
    browse->click();
    EXPECT_EQ(path->text(), folder.file("chosen") + "/Day2");
    // Unticking takes the day part off the chosen folder as well, leaving exactly what was picked.
    days->click();
    EXPECT_EQ(path->text(), folder.file("chosen"));
}

TEST(BackupForm, ABackupReportsItsProgressThroughTheWindowsProgressCallback)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    // Catches the box that reports the end of the run, which would otherwise wait for a user.
    kest::test::ScriptedBoxes boxes;
    TBackupForm form(TAdmCommandLine::parse({"KestAdm", "/P", server}), QString());
    auto* doit = form.findChild<QPushButton*>("DoitButton");
    auto* bar = form.findChild<QProgressBar*>("Progbar");
    ASSERT_TRUE(doit && bar);
    // Another listener of the engine's progress, as a second window would be.
    TKestCallBack listener;
    QList<int> seen;
    bool windowListening = true;
    listener.OnCallBack = [&](TKestCallBack& sender) {
        seen.append(sender.progress());
        // Once false, the flag stays false, so a single report made while the window was not
        // registered fails the test. It starts out true, which is why the test also insists that
        // at least one report arrived.
        windowListening = windowListening && form.progressCallback().Registered();
    };
    ASSERT_TRUE(listener.RegisterCallback());
    // The window registers for the length of a run, not for its lifetime; the check after the
    // click is the other half of this rule.
    EXPECT_FALSE(form.progressCallback().Registered());

    doit->click();
    ASSERT_FALSE(seen.isEmpty()) << "the copy reported no progress";
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(windowListening);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_FALSE(form.progressCallback().Registered()) << "the callback stays on after the run";
}

TEST(BackupForm, NoTablesIsReportedInTheBoxAndTheRunLog)
{
    const struct {
        const char* name;
        std::function<void(const QString& dataDir)> prepare;
    } cases[] = {
        {"data folder missing", [](const QString& dataDir) { QDir(dataDir).removeRecursively(); }},
        {"database without tables",
         [](const QString& dataDir) {
             // The whole folder is removed and made again, so that the empty file is the one thing
             // in it.
             QDir(dataDir).removeRecursively();
             QDir().mkpath(dataDir);
             QFile f(QDir(dataDir).filePath("kestdata.sqlite"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // an empty file is an empty database
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString server = makeServer(folder.file("server"));
        const QString dataDir = server + "/Database";
        c.prepare(dataDir);
        // Must exist before the form, because the missing tables are reported during construction:
        // the box is expected before anything is clicked.
        kest::test::ScriptedBoxes boxes;
        TBackupForm form(TAdmCommandLine::parse({"KestAdm", "/P", server, "/T", "2"}), QString());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Database Error");
        const QString text = "No tables found in: \r\n" + dataDir;
        // Compares just the start, so that further detail may follow the folder name. The log is
        // searched for the same text.
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(text)) << boxes.shown()[0].text.toStdString();
        EXPECT_EQ(form.findChild<QListWidget*>("TableList")->count(), 0);
        QFile log(QDir(server).filePath("Database.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(text));
        // The window still works: the other tasks are there.
        EXPECT_TRUE(form.findChild<QListWidget*>("Choices")->isEnabled());
    }
}
