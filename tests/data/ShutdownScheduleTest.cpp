/*
 * Checks a shutdown schedule in three stages: reading it from the settings file, asking whether
 * the present moment lies inside its window, and putting it into words. The reading test goes
 * through a real file in a temporary folder, because the schedule must also pick up what a second
 * document writes there. The window test sets a fake clock before each question, since
 * IsShutdownTime is given only the schedule and no time. Wording needs neither file nor clock.
 */
#include "data/settings/IniMemo.h"
#include "data/settings/ShutdownSchedule.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>

using kest::test::FakeClock;
using kest::test::TempFolder;

namespace {

// The file is opened without text mode, so the \r\n line ends reach it as written. A failed open
// or a short write throws, which stops the test before it reads a truncated file and reports wrong
// defaults.
QString writeSettings(const TempFolder& dir, const QByteArray& text)
{
    const QString path = dir.file("KestSys.ini");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        throw std::runtime_error("cannot write the settings file");
    }
    return path;
}

// Fills the hour and minute numbers and the QTime values from the same arguments, so both forms of
// a time agree unless a test changes one on purpose. Day 0 means every day, and 1 to 7 run from
// Sunday to Saturday. An end earlier than the start makes a window that crosses midnight.
ShutdownInfoType window(int day, int fromHour, int fromMin, int toHour, int toMin)
{
    ShutdownInfoType info;
    info.ShutdownActive = true;
    info.DisableDay = day;
    info.DisableHour = fromHour;
    info.DisableMin = fromMin;
    info.DisableTime = QTime(fromHour, fromMin);
    info.EnableHour = toHour;
    info.EnableMin = toMin;
    info.EnableTime = QTime(toHour, toMin);
    return info;
}

// 2026-12-13 is a Sunday.
QDateTime at(int dayOfDecember, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, dayOfDecember), QTime(hour, minute, second));
}

} // namespace

TEST(ShutdownSchedule, ReadsTheSectionWithDefaultsAndRanges)
{
    TempFolder dir;
    // ShutdownActive=1 stands in a foreign section here, so the read must still report the
    // schedule as inactive.
    TIniMemo ini(writeSettings(dir, "[Other]\r\nShutdownActive=1\r\n"));

    // Starts from values that differ from every default, so a field the read leaves untouched
    // shows up as a failure.
    ShutdownInfoType info = window(3, 5, 5, 6, 6);
    info.ShutDown = true;
    ReadShutdownInfo(info, ini);
    EXPECT_FALSE(info.ShutdownActive);
    EXPECT_FALSE(info.ShutDown);
    EXPECT_FALSE(info.ShutDownTime.isValid());
    EXPECT_EQ(info.DisableDay, 0);
    EXPECT_EQ(info.DisableTime, QTime(1, 0));
    EXPECT_EQ(info.EnableTime, QTime(2, 0));
    EXPECT_EQ(info.DisableMin + info.EnableMin, 0);

    // Another program (the database utility) writes the section; the next
    // read sees it although this document read the file before.
    TIniMemo admin(ini.FileName);
    admin.WriteString("Database Admin", "ShutdownActive", "1");
    admin.WriteString("Database Admin", "ShutDown", "1");
    admin.WriteString("Database Admin", "ShutDownTime", "2026-12-13 22:15:00");
    admin.WriteString("Database Admin", "DisableDay", "1");
    // An hour or minute out of range falls back to its own default and is not clamped: -3 gives
    // hour 1, 25 gives hour 2 and minute 60 gives 0. The valid minute 45 is kept beside the
    // replaced hour, so the start becomes 1:45.
    admin.WriteString("Database Admin", "DisableHour", "-3");
    admin.WriteString("Database Admin", "DisableMin", "45");
    admin.WriteString("Database Admin", "EnableHour", "25");
    admin.WriteString("Database Admin", "EnableMin", "60");
    ReadShutdownInfo(info, ini);
    EXPECT_TRUE(info.ShutdownActive);
    EXPECT_TRUE(info.ShutDown);
    EXPECT_EQ(info.ShutDownTime, at(13, 22, 15));
    EXPECT_EQ(info.DisableDay, 1);
    EXPECT_EQ(info.DisableHour, 1);
    EXPECT_EQ(info.DisableMin, 45);
    EXPECT_EQ(info.DisableTime, QTime(1, 45));
    EXPECT_EQ(info.EnableHour, 2);
    EXPECT_EQ(info.EnableMin, 0);
    EXPECT_EQ(info.EnableTime, QTime(2, 0));
}

TEST(ShutdownSchedule, WindowUnderTheClock)
{
    FakeClock clock;
    const ShutdownInfoType everyNight = window(0, 23, 0, 1, 0);
    const ShutdownInfoType sundayEarly = window(1, 1, 0, 2, 0);
    const ShutdownInfoType sundayNight = window(1, 23, 0, 1, 0);
    const ShutdownInfoType equal = window(0, 3, 0, 3, 0);
    ShutdownInfoType switchedOff = everyNight;
    switchedOff.ShutdownActive = false;
    ShutdownInfoType badHour = everyNight;
    // Only the number is spoilt; EnableTime still holds 1:00. At 23:30 the unspoilt window would
    // apply, so the refusal can come only from the negative hour.
    badHour.EnableHour = -1;

    // The start belongs to the window and the end does not: 23:00 is in, 0:59:59 is in, 1:00 is
    // out. A window over midnight belongs to the day it starts on, so Sunday 23-1 covers Monday
    // 0:30 but not Sunday 0:30.
    const struct { const char* name; const ShutdownInfoType& info; QDateTime now; bool in; } cases[] = {
        {"every day 23-1, at 23:30", everyNight, at(14, 23, 30), true},
        {"every day 23-1, at 0:30", everyNight, at(16, 0, 30), true},
        {"every day 23-1, at the start", everyNight, at(15, 23, 0), true},
        {"every day 23-1, at 1:00", everyNight, at(14, 1, 0), false},
        {"every day 23-1, at 0:59:59", everyNight, at(14, 0, 59, 59), true},
        {"every day 23-1, at 22:59", everyNight, at(14, 22, 59), false},
        {"every day 23-1, at 22:59:59", everyNight, at(14, 22, 59, 59), false},
        {"Sunday 1-2, Sunday 1:30", sundayEarly, at(13, 1, 30), true},
        {"Sunday 1-2, Monday 1:30", sundayEarly, at(14, 1, 30), false},
        {"Sunday 1-2, Saturday 1:30", sundayEarly, at(12, 1, 30), false},
        {"Sunday 1-2, Sunday 2:00", sundayEarly, at(13, 2, 0), false},
        {"Sunday 23-1, Sunday 23:30", sundayNight, at(13, 23, 30), true},
        {"Sunday 23-1, Monday 0:30", sundayNight, at(14, 0, 30), true},
        {"Sunday 23-1, Sunday 0:30", sundayNight, at(13, 0, 30), false},
        {"Sunday 23-1, Saturday 23:30", sundayNight, at(12, 23, 30), false},
        {"equal start and end, at that time", equal, at(14, 3, 0), false},
        {"equal start and end, at noon", equal, at(14, 12, 0), false},
        {"switched off", switchedOff, at(14, 23, 30), false},
        {"negative hour", badHour, at(14, 23, 30), false},
    };
    for (const auto& c : cases) {
        clock.set(c.now);
        EXPECT_EQ(IsShutdownTime(c.info), c.in) << c.name;
    }
}

TEST(ShutdownSchedule, Wording)
{
    // An end before the start gets a day added: 23:30 to 1:00 is 60 - 1410 + 1440 = 90 minutes.
    // Equal times are worded as 24 hours. Only exactly one hour takes the singular; minutes stay
    // plural, even for 1.
    const struct { ShutdownInfoType info; const char* text; } durations[] = {
        {window(0, 1, 0, 2, 0), "1 hour and 0 minutes"},
        {window(0, 23, 30, 1, 0), "1 hour and 30 minutes"},
        {window(0, 1, 0, 3, 15), "2 hours and 15 minutes"},
        {window(0, 1, 0, 1, 45), "0 hours and 45 minutes"},
        {window(0, 0, 0, 23, 59), "23 hours and 59 minutes"},
        {window(0, 3, 0, 3, 0), "24 hours and 0 minutes"},
        {window(0, 23, 59, 0, 0), "0 hours and 1 minutes"},
    };
    for (const auto& d : durations) {
        EXPECT_EQ(ShutdownDurationText(d.info), d.text) << d.text;
    }

    const struct { int day; const char* text; } days[] = {
        {0, "Every Day"}, {1, "Sunday"}, {2, "Monday"}, {7, "Saturday"},
    };
    for (const auto& d : days) {
        EXPECT_EQ(ShutdownDayText(d.day), d.text);
    }

    // Hour 0 and hour 12 both show as 12, and later hours lose 12, so 23:59 becomes 11:59 PM. The
    // hour is not padded, but the minute keeps two digits.
    const struct { int hour, minute; const char* text; } times[] = {
        {0, 5, "12:05 AM"}, {1, 0, "1:00 AM"}, {12, 30, "12:30 PM"}, {23, 59, "11:59 PM"},
    };
    for (const auto& t : times) {
        EXPECT_EQ(ShutdownTimeText(t.hour, t.minute), t.text);
    }
}
