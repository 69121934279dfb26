// The backup reminder: when it is due (last backup against the user's
// interval, with a fixed clock), what its dialog shows, and what each of
// its answers keeps or starts.

#include "client/dialogs/BackReminder.h"
#include "client/dialogs/BackupReminder.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

using kest::test::FakeClock;
using kest::test::ScriptedDialogs;

// A server directory's settings and the user's own settings, both files;
// the clock stands at 14 Dec 2026 09:00.
class BackupReminder : public ::testing::Test {
protected:
    // Sets up the global programState that the reminder reads. The order matters: SystemSettings
    // is built from SettingsFileName, so the name has to be set first. Neither settings file has
    // been written at this point; given() does that for each case.
    BackupReminder()
    {
        programState().ServerDir = folder_.path();
        programState().SettingsFileName = folder_.file("KestSys.ini");
        programState().SystemSettings = std::make_unique<TIniMemo>(programState().SettingsFileName);
        programState().AppInfo.Registry = std::make_unique<TIniMemo>(folder_.file("Kest.ini"));
    }
    ~BackupReminder() override
    {
        // programState outlives the test, so what the constructor put there is taken out again.
        // This body runs before folder_ is destroyed, so both settings objects are gone while
        // their folder still exists.
        programState().SystemSettings.reset();
        programState().AppInfo.Registry.reset();
        programState().SQLMode = false;
        programState().ServerDir.clear();
        programState().SettingsFileName.clear();
    }
    // Writes the files as the utility and an earlier session left them
    // (an empty text leaves the key out).
    void given(const QString& lastBackup, const QString& interval)
    {
        // Each call rewrites both files in full, so no key of the previous case can linger.
        writeFile("KestSys.ini", lastBackup.isEmpty() ? "" : "[Database Admin]\nLastBackup=" + lastBackup + "\n");
        writeFile("Kest.ini", interval.isEmpty() ? "" : "[Database Admin]\nReminder=" + interval + "\n");
        // The registry object lives through all the cases of a test and has to reread its file.
        // SystemSettings is not reloaded here, so a new LastBackup must be picked up during the
        // check itself.
        programState().AppInfo.Registry->Reload();
    }
    void writeFile(const QString& name, const QString& text)
    {
        QFile f(folder_.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed, and the text flushed, when f goes out of scope, which is before
        // given() reloads.
        f.write(text.toUtf8());
    }
    QString storedInterval()
    {
        // Rereads the file first, so the test sees what was saved. "(none)" tells a missing key
        // from any stored number.
        programState().AppInfo.Registry->Reload();
        return programState().AppInfo.Registry->ReadString("Database Admin", "Reminder", "(none)");
    }

    kest::test::TempFolder folder_;
    FakeClock clock_;
};

// What the dialog displayed. The interval is the index in the combo box, which equals the number
// of days, with 0 for never.
struct Shown {
    QString label;
    int interval;
};

// Runs the check; the reminder, when it comes up, is read and cancelled.
std::optional<Shown> runCheck()
{
    std::optional<Shown> shown;
    ScriptedDialogs dialogs;
    // The script runs inside CheckBackupReminder, so capturing the local by reference is sound. If
    // no reminder comes up it does not run, and shown stays empty.
    dialogs.then([&shown](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Backup Reminder!");
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        shown = Shown{d.findChild<QLabel*>("BackLabel")->text(),
                      d.findChild<QComboBox*>("ReminderInterval")->currentIndex()};
        // Zero is QDialog::Rejected, the same result as Cancel.
        return 0;
    });
    const bool result = CheckBackupReminder() != TReminderResult::NotDue;
    EXPECT_EQ(result, shown.has_value());
    return shown;
}

// Age counts in full 24-hour periods back from 14 Dec 09:00, not in calendar days. From 11 Dec
// 09:00 it is exactly 3 and due; from 09:01 it is 2 days 23:59, so 2, and not due.
TEST_F(BackupReminder, DueByTheAgeOfTheLastBackupAgainstTheInterval)
{
    struct Case {
        const char* name;
        QString lastBackup;
        QString interval;
        std::optional<Shown> shown;
    };
    const QString unknown = "The last backup date cannot be determined.";
    // Intervals are held within 0 to 5, so 9 acts as 5 and -3 as never. A date that cannot be read
    // is due at any interval but never. Serial day 46362.25 is 6 Dec 2026 06:00, 8 days and 3
    // hours before the clock.
    const Case cases[] = {
        {"three days old, every three days", "2026-12-11 09:00:00", "3", Shown{"Backup is 3 day(s) old.", 3}},
        {"a minute short of three days", "2026-12-11 09:01:00", "3", std::nullopt},
        {"two days old, every three days", "2026-12-12 08:00:00", "3", std::nullopt},
        {"a day old, the default interval", "2026-12-13 08:59:00", "", Shown{"Backup is 1 day(s) old.", 1}},
        {"taken today, every day", "2026-12-14 08:00:00", "1", std::nullopt},
        {"never reminded", "2026-01-01 00:00:00", "0", std::nullopt},
        {"no backup yet", "", "2", Shown{unknown, 2}},
        {"a zero date", "0", "2", Shown{unknown, 2}},
        {"an unreadable date", "last Tuesday", "4", Shown{unknown, 4}},
        {"no backup and never reminded", "", "0", std::nullopt},
        {"a date in the future counts as fresh", "2027-03-01 00:00:00", "1", std::nullopt},
        {"an interval above 5 counts as 5", "2026-12-09 09:00:00", "9", Shown{"Backup is 5 day(s) old.", 5}},
        {"an interval above 5, four days old", "2026-12-10 09:00:00", "9", std::nullopt},
        {"a negative interval counts as never", "", "-3", std::nullopt},
        {"the date as a serial day number", "46362.25", "5", Shown{"Backup is 8 day(s) old.", 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        given(c.lastBackup, c.interval);
        const std::optional<Shown> shown = runCheck();
        // Must stop the test on a mismatch, since the lines below read c.shown, which may be
        // empty.
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (shown) {
            EXPECT_EQ(shown->label, c.shown->label);
            EXPECT_EQ(shown->interval, c.shown->interval);
        }
    }
}

TEST_F(BackupReminder, NothingInSqlModeOrWithoutSettings)
{
    // No backup and a daily interval would be due, so a NotDue below can only come from the mode
    // or the absent settings.
    given("", "1");
    programState().SQLMode = true;
    EXPECT_EQ(CheckBackupReminder(), TReminderResult::NotDue);
    programState().SQLMode = false;
    programState().SystemSettings.reset();
    EXPECT_EQ(CheckBackupReminder(), TReminderResult::NotDue);
}

// One second decides: 86399 seconds ago is 0 days, 86400 is 1. Future dates give 0, and an invalid
// date gives -1, which keeps "unknown" apart from "fresh".
TEST_F(BackupReminder, DaysAreWholeDaysTruncated)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    struct Case {
        QDateTime date;
        int days;
    };
    const Case cases[] = {
        {now, 0},
        {now.addSecs(-86399), 0},
        {now.addSecs(-86400), 1},
        {now.addDays(-400), 400},
        {now.addSecs(1), 0},
        {now.addDays(30), 0},
        {QDateTime(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        EXPECT_EQ(kest::backup::DaysSince(c.date, now), c.days);
    }
}

TEST_F(BackupReminder, EachAnswerKeepsOrStartsWhatItShould)
{
    struct Case {
        const char* name;
        const char* button;   // pressed after choosing "After 4 Days"
        bool startSucceeds;
        QString stored;
        bool started;
        bool failureShown;
    };
    const Case cases[] = {
        {"Backup keeps the interval and starts the utility", "BackupBtn", true, "4", true, false},
        {"OK keeps the interval only", "OKBtn", true, "4", false, false},
        {"Cancel keeps nothing", "CancelBtn", true, "2", false, false},
        {"a utility that cannot start is reported", "BackupBtn", false, "4", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a stored 2, so a 4 afterwards proves that the answer saved the
        // choice.
        given("", "2");
        // Created anew for each case, so the counts below start from zero.
        kest::test::ProgramStartRecorder starts(c.startSucceeds);
        kest::test::ScriptedBoxes boxes;
        boxes.setDefaultAnswer(kest::IdOk);
        ScriptedDialogs dialogs;
        dialogs.then([&c](QDialog& d) {
            d.findChild<QComboBox*>("ReminderInterval")->setCurrentIndex(4);
            d.findChild<QPushButton*>(c.button)->click();
            return d.result();
        });
        ShowBackupReminder();
        EXPECT_EQ(dialogs.shownCount(), 1);
        EXPECT_EQ(storedInterval(), c.stored);
        // An attempt counts as a start even when it fails, which is why the last case expects both
        // a start and a failure box.
        EXPECT_EQ(starts.starts().size(), c.started ? 1 : 0);
        if (c.started) {
            EXPECT_EQ(starts.starts()[0].arguments,
                      (QStringList{"/P", programState().ServerDir, "/F", programState().SettingsFileName, "/T", "1"}));
            EXPECT_EQ(starts.starts()[0].workingDirectory, programState().ServerDir);
        }
        EXPECT_EQ(boxes.shown().size(), c.failureShown ? 1 : 0);
        if (c.failureShown && !boxes.shown().isEmpty()) {
            EXPECT_TRUE(boxes.shown()[0].text.startsWith("The database utility could not be started:"));
            EXPECT_TRUE(boxes.shown()[0].text.endsWith("No such file or directory"));
        }
    }
}

} // namespace
