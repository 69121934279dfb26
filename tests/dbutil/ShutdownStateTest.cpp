// The Shutdown page's decisions under a fixed clock: the light and text for
// the edited and applied schedules, the time boxes, and what Apply writes.

#include "dbutil/BackupForm.h"
#include "dbutil/ShutdownPage.h"
#include "dbutil/ShutdownState.h"
#include "data/settings/IniMemo.h"
#include "platform/sys/DateSerial.h"
#include "tests/dbutil/NewSite.h"
#include "tests/support/TestSeams.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kest::test;

namespace {

// 14 December 2026 is a Monday.
const QDate kMonday(2026, 12, 14);

// A settings file, at first without shutdown keys.
struct ShutdownFile {
    // The members are initialised in the order they are declared, not in the order written here:
    // folder, then file inside it, then ini on that file. Reordering the declarations would use a
    // folder that does not exist yet.
    ShutdownFile() : file(makeFile(folder.path())), ini(file) {}
    // Writes the section header alone, so each key starts out missing. The QFile closes when this
    // returns, which puts the bytes on disk before ini opens the same path.
    static QString makeFile(const QString& dir)
    {
        const QString path = QDir(dir).filePath("KestSys.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Database Admin]\r\n");
        return path;
    }
    QString key(const char* name)
    {
        ini.UpdateFile();
        return ini.ReadString("Database Admin", name, "<none>");
    }
    // Hours are on the 24-hour clock and the minutes are zero. An end hour below the start hour
    // runs past midnight: 23 to 1 is a window of two hours. The cases use day 0 for every night
    // and 1 for Sunday.
    void schedule(int day, int fromHour, int toHour)
    {
        ini.WriteAll([&] {
            ini.WriteBool("Database Admin", "ShutdownActive", true);
            ini.WriteInteger("Database Admin", "DisableDay", day);
            ini.WriteInteger("Database Admin", "DisableHour", fromHour);
            ini.WriteInteger("Database Admin", "DisableMin", 0);
            ini.WriteInteger("Database Admin", "EnableHour", toHour);
            ini.WriteInteger("Database Admin", "EnableMin", 0);
        });
    }
    TempFolder folder;
    QString file;
    TIniMemo ini;
};

TEST(ShutdownState, LightAndTextFollowTheEditedAndAppliedRecords)
{
    struct Case {
        const char* name;
        QTime now;
        // Runs before the state reads the file, so it decides the applied record; edit runs after
        // the reload and touches the edited record, which is how the two come to differ.
        std::function<void(ShutdownFile& f)> file;       // what the settings file holds
        std::function<void(TShutdownState& s)> edit;     // the administrator's edits
        int users;
        int light;
        QString text;        // the end of the state text
        bool apply;
        QString duration;
        // Expected true in the two cases where the system is closed now and the user count is
        // above zero; closed with no users gives false.
        bool usersWhileDown;
    };
    // A generic lambda, so the one object fits both the file and the edit column, whose parameter
    // types differ.
    const auto none = [](auto&) {};
    // The shutdown began an hour before the 9:00 these cases use. The time is stored as a serial
    // number, not as text.
    const auto manual = [](ShutdownFile& f) {
        f.ini.WriteBool("Database Admin", "Shutdown", true);
        f.ini.WriteFloat("Database Admin", "ShutDownTime", kest::serialFromDateTime(QDateTime(kMonday, QTime(8, 0))));
    };
    const auto nightly = [](ShutdownFile& f) { f.schedule(0, 23, 1); };
    const auto sundayNight = [](ShutdownFile& f) { f.schedule(1, 23, 1); };
    const QString enabled = "\rKest is enabled and accessible by users.";
    const QString willDisable = "\rKest will be disabled when the changes are applied.";
    // Red is closed now, green is open now, and yellow means applying the edits would change that;
    // Apply is expected enabled in the yellow rows alone. At 0:30 the nightly 23:00 to 1:00 window
    // is in force, at 9:00 it is not. SetTime takes list positions, not hours: items 7 and 9 in
    // the morning are 8:00 and 10:00, so the edited window covers 9:00 and lasts two hours.
    const QList<Case> cases = {
        {"open", QTime(9, 0), none, none, 0, tlGreen, enabled, false, " Disabled", false},
        {"manual ticked", QTime(9, 0), none, [](TShutdownState& s) { s.edited.ShutDown = true; }, 0, tlYellow, willDisable, true,
         " Disabled", false},
        {"manual in force", QTime(9, 0), manual, none, 2, tlRed, "\rUncheck the Manual Shutdown button to enable Kest.", false,
         " Disabled", true},
        {"manual cleared", QTime(9, 0), manual, [](TShutdownState& s) { s.edited.ShutDown = false; }, 0, tlYellow,
         "\rKest will be enabled when the changes are applied.", true, " Disabled", false},
        {"nightly window after midnight", QTime(0, 30), nightly, none, 1, tlRed, TShutdownState::ScheduledShutdownText(), false,
         "2 hours and 0 minutes", true},
        {"nightly window outside", QTime(9, 0), nightly, none, 0, tlGreen, enabled, false, "2 hours and 0 minutes", false},
        {"window edited to cover now", QTime(9, 0), nightly, [](TShutdownState& s) { s.SetTime(7, 0, false, 9, 0, false); }, 0,
         tlYellow, willDisable, true, "2 hours and 0 minutes", false},
        // A Sunday window from 23:00 to 1:00 closes Monday's first hour, not Sunday's.
        {"sunday window on monday morning", QTime(0, 30), sundayNight, none, 0, tlRed, TShutdownState::ScheduledShutdownText(), false,
         "2 hours and 0 minutes", false},
        {"sunday window on monday night", QTime(23, 30), sundayNight, none, 0, tlGreen, enabled, false, "2 hours and 0 minutes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the state exists, so the reload and the view both see the case's time rather
        // than the machine's.
        FakeClock clock(QDateTime(kMonday, c.now));
        ShutdownFile f;
        c.file(f);
        TShutdownState state(f.file);
        // The reload has to come before the edit: it brings in the file's values, and the edit
        // then makes the only difference between the edited and applied records.
        state.ReloadShutdownInfo();
        c.edit(state);
        const QString users = c.users == 0 ? "No network connections\r" : QString("%1 network connections: A\r").arg(c.users);
        const TShutdownState::View v = state.ShowShutdownState(users, c.users);
        EXPECT_EQ(v.light, c.light);
        // Only the start and the end are compared, because a shutdown adds further lines between
        // the users and the closing sentence.
        EXPECT_TRUE(v.stateText.startsWith(users));
        EXPECT_TRUE(v.stateText.endsWith(c.text)) << v.stateText.toStdString();
        EXPECT_EQ(v.applyEnabled, c.apply);
        // The refresh timer runs exactly when no change waits to be applied.
        EXPECT_EQ(v.timerRunning, !c.apply);
        EXPECT_EQ(v.duration, c.duration);
        EXPECT_EQ(v.usersWhileDown, c.usersWhileDown);
    }
}

TEST(ShutdownState, ManualShutdownTextNamesWhenItBegan)
{
    FakeClock clock(QDateTime(kMonday, QTime(9, 0)));
    ShutdownFile f;
    f.ini.WriteBool("Database Admin", "Shutdown", true);
    f.ini.WriteFloat("Database Admin", "ShutDownTime", kest::serialFromDateTime(QDateTime(kMonday, QTime(8, 0))));
    TShutdownState state(f.file);
    state.ReloadShutdownInfo();
    // The comparison stops just before the time, so the test does not fix how the time is
    // formatted.
    const QString text = state.ShowShutdownState("No network connections\r", 0).stateText;
    EXPECT_TRUE(text.startsWith("No network connections\rKest is shutdown.\rKest was disabled at ")) << text.toStdString();
}

TEST(ShutdownState, HourBoxesCountTwelveAsMidnightOrNoon)
{
    struct Case {
        int item;
        bool pm;
        int hour;
    };
    // Items count from 0, so item 0 reads 1 and item 11 reads 12. The hour is (item + 1) modulo
    // 12, plus 12 for PM: item 11 AM gives 0, item 11 PM gives 12, and item 10 PM gives 23.
    for (const Case& c : QList<Case>{{11, false, 0}, {11, true, 12}, {0, false, 1}, {10, true, 23}, {10, false, 11}, {0, true, 13}}) {
        EXPECT_EQ(TShutdownState::hourOf(c.item, c.pm), c.hour) << c.item << (c.pm ? " PM" : " AM");
    }
    // Every hour must survive the trip to the boxes and back, or opening the page and applying
    // would shift the schedule. Hour 0, for example, becomes item 11 AM and returns as 0.
    for (int hour = 0; hour < 24; ++hour) {
        EXPECT_EQ(TShutdownState::hourOf(TShutdownState::hourItem(hour), TShutdownState::isPm(hour)), hour);
    }
}

TEST(ShutdownState, ApplyAsksOnlyWhenItClosesTheSystemAndWritesTheEdits)
{
    FakeClock clock(QDateTime(kMonday, QTime(9, 0)));
    ShutdownFile f;
    ScriptedBoxes boxes;
    // Answers are used in order: No to the first Apply, Yes to the second, OK to the box of
    // EnableButtonClick. The growing count of shown boxes then tells which step asked.
    boxes.answer(kest::IdNo).answer(kest::IdYes).answer(kest::IdOk);
    TShutdownState state(f.file);
    state.ReloadShutdownInfo();

    state.edited.ShutDown = true;
    // Answering No writes nothing and keeps the edit pending, so the second Apply below can ask
    // again without a new edit.
    EXPECT_FALSE(state.ApplyShutdown());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Confirm Kest Shutdown");
    EXPECT_EQ(boxes.shown()[0].text, "Shutdown Kest?\r\rActive copies of Kest will be terminated within 2 minutes.");
    EXPECT_EQ(f.key("Shutdown"), "<none>");
    EXPECT_TRUE(state.ShutdownChanged());

    EXPECT_TRUE(state.ApplyShutdown());
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(f.key("Shutdown"), "1");
    // The moment of closing is stamped from the clock, which stands still here, so an exact
    // comparison works.
    EXPECT_EQ(f.ini.ReadDateTime("Database Admin", "ShutDownTime"), clock.now());
    EXPECT_FALSE(state.ShutdownChanged());
    EXPECT_TRUE(state.applied.ShutDown);

    // Enabling again: explained in a box, applied without a question.
    state.EnableButtonClick();
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[2].text, "Kest will be enabled when you apply this change.");
    EXPECT_TRUE(state.ApplyShutdown());
    EXPECT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(f.key("Shutdown"), "0");
    EXPECT_EQ(f.key("ShutDownTime"), "");

    // A schedule that does not cover now goes in without a question.
    state.edited.ShutdownActive = true;
    // Day 3 is Tuesday when Sunday is 1, and the clock says Monday 9:00, so the window is not in
    // force now.
    state.edited.DisableDay = 3;
    // Item 10 PM is 23:00. Item 0 AM is hour 1 and minute item 6 is 30, so the window ends at 1:30
    // the next morning.
    state.SetTime(10, 0, true, 0, 6, false);
    EXPECT_TRUE(state.ApplyShutdown());
    EXPECT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(f.key("ShutdownActive"), "1");
    EXPECT_EQ(f.key("DisableDay"), "3");
    EXPECT_EQ(f.key("DisableHour"), "23");
    EXPECT_EQ(f.key("EnableHour"), "1");
    EXPECT_EQ(f.key("EnableMin"), "30");

    // Switched off, the schedule keeps its times in the file.
    state.edited.ShutdownActive = false;
    EXPECT_TRUE(state.ApplyShutdown());
    EXPECT_EQ(f.key("ShutdownActive"), "0");
    EXPECT_EQ(f.key("DisableHour"), "23");
}

TEST(ShutdownState, ApplyKeepsWhatAnotherProgramWroteMeanwhile)
{
    FakeClock clock(QDateTime(kMonday, QTime(9, 0)));
    ShutdownFile f;
    TShutdownState state(f.file);
    state.ReloadShutdownInfo();
    state.edited.ShutdownActive = true;
    // Items 1 and 3 in the morning are 2:00 and 4:00, a window that does not cover the clock's
    // 9:00.
    state.SetTime(1, 0, false, 3, 0, false);
    // Another copy of the utility shuts the system down after this page read the file.
    {
        // A separate object in its own scope, so the writes reach the file without passing through
        // f.ini or the state, and are finished before Apply runs.
        TIniMemo other(f.file);
        other.WriteBool("Database Admin", "Shutdown", true);
        other.WriteString("Database Admin", "BackupPath", "/elsewhere");
    }
    ScriptedBoxes boxes;
    EXPECT_TRUE(state.ApplyShutdown());
    // No answers are scripted because no question is due: this page's own edit does not close the
    // system.
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Apply may write only what was edited here. Writing the whole edited record, read before the
    // other program's change, would switch the system back on.
    EXPECT_EQ(f.key("Shutdown"), "1");
    EXPECT_EQ(f.key("BackupPath"), "/elsewhere");
    EXPECT_EQ(f.key("DisableHour"), "2");
    // Apply also takes the other program's shutdown into the applied record, so the page then
    // shows the true state.
    EXPECT_TRUE(state.applied.ShutDown);
}

TEST(ShutdownPage, TickingManualShutdownAndApplyingClosesTheSystem)
{
    FakeClock clock(QDateTime(kMonday, QTime(9, 0)));
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    TBackupForm form(TAdmCommandLine::parse({"KestAdm", "/P", server, "/T", "3"}), QString());
    ASSERT_EQ(form.page(), ShutPage);
    auto* doit = form.findChild<QPushButton*>("DoitButton");
    auto* manual = form.findChild<QCheckBox*>("ManualShutdown");
    auto* timer = form.findChild<QTimer*>("ShutTimer");
    // The page follows other programs' writes while nothing is edited.
    EXPECT_FALSE(doit->isEnabled());
    EXPECT_TRUE(timer->isActive());
    // click() acts as the user would and emits clicked; setChecked() would not.
    manual->click();
    EXPECT_TRUE(doit->isEnabled());
    // While an edit waits, the timer stops, so a refresh from the file cannot overwrite it.
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(form.findChild<QLabel*>("StateLabel")->text().endsWith("Kest will be disabled when the changes are applied."));
    // Has to exist with its answer before the click, because Apply asks its question inside the
    // click handler.
    ScriptedBoxes boxes;
    boxes.answer(kest::IdYes);
    doit->click();
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_FALSE(doit->isEnabled());
    // A new object reads the file from disk, so the check does not depend on anything the form
    // holds in memory.
    TIniMemo ini(QDir(server).filePath("KestSys.ini"));
    EXPECT_EQ(ini.ReadString("Database Admin", "Shutdown"), "1");
    EXPECT_TRUE(form.findChild<QLabel*>("StateLabel")->text().endsWith("Uncheck the Manual Shutdown button to enable Kest."));
    EXPECT_TRUE(timer->isActive());
    form.ShowPage(BackPage);
    // Leaving the page stops the refresh even though nothing is pending.
    EXPECT_FALSE(timer->isActive());
}

} // namespace
