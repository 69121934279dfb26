// The shell's shutdown watch: what a manual or scheduled shutdown means for
// a client with or without a logged-in user, before and after the warning,
// and which timer ticks are minute marks however long the client runs.

#include "client/app/ShellState.h"
#include "client/app/ShutdownCheck.h"
#include "client/app/SplashForm.h"

#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

namespace {

using kest::test::FakeClock;

const QString Manual = QStringLiteral("Kest is currently shutdown for administration.");
const QString Scheduled = QStringLiteral("Kest is shutdown due to a scheduled shutdown.");
const QString OneMinute = QStringLiteral("Kest will shutdown in one minute.");

enum class Kind { None, Manual, Scheduled };

struct ShutdownCase {
    const char* name;
    Kind kind;
    bool loggedIn;
    bool warnedBefore;
    // expected
    QString firstSentence;   // empty: no message
    bool halt;
    bool warnedAfter;
    bool inForceAfter;
};

class ShutdownDecision : public ::testing::TestWithParam<ShutdownCase> {};

TEST_P(ShutdownDecision, MessageHaltAndFlags)
{
    const ShutdownCase& c = GetParam();
    // 9:00 on a Monday; the scheduled window runs from 8:30 to 10:00 every day.
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    ShutdownInfoType info;
    info.ShutDown = c.kind == Kind::Manual;
    info.ShutdownActive = c.kind == Kind::Scheduled;
    info.DisableHour = 8;
    info.DisableMin = 30;
    info.EnableHour = 10;
    info.EnableMin = 0;

    TShutdownCheck check;
    check.SetShutdownWarned(c.warnedBefore);
    const TShutdownCheck::Outcome outcome = check.Check(info, c.loggedIn);

    if (c.firstSentence.isEmpty()) {
        EXPECT_TRUE(outcome.Message.isEmpty()) << outcome.Message.toStdString();
    } else {
        EXPECT_EQ(outcome.Caption, "System Shutdown");
        EXPECT_TRUE(outcome.Message.startsWith(c.firstSentence)) << outcome.Message.toStdString();
        EXPECT_EQ(outcome.Message.contains(OneMinute), c.loggedIn);
        EXPECT_TRUE(outcome.Message.endsWith("\r\rContact your database administrator for more information.\r"));
    }
    EXPECT_EQ(outcome.Halt, c.halt);
    EXPECT_EQ(check.ShutdownWarned(), c.warnedAfter);
    EXPECT_EQ(check.ShutdownInForce(), c.inForceAfter);
    // A scheduled window stops the polling as a manual shutdown does.
    EXPECT_EQ(info.ShutDown, c.kind != Kind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, ShutdownDecision,
    ::testing::Values(
        ShutdownCase{"NoneLoggedIn", Kind::None, true, false, {}, false, false, false},
        ShutdownCase{"NoneForgetsEarlierWarning", Kind::None, true, true, {}, false, false, false},
        ShutdownCase{"ManualAtStartEndsAfterMessage", Kind::Manual, false, false, Manual, true, true, true},
        ShutdownCase{"ManualWarnsUser", Kind::Manual, true, false, Manual, false, true, true},
        ShutdownCase{"ManualAfterWarningEnds", Kind::Manual, true, true, {}, true, true, true},
        ShutdownCase{"ScheduledAtStartEndsAfterMessage", Kind::Scheduled, false, false, Scheduled, true, true, true},
        ShutdownCase{"ScheduledWarnsUser", Kind::Scheduled, true, false, Scheduled, false, true, true},
        ShutdownCase{"ScheduledAfterWarningEnds", Kind::Scheduled, true, true, {}, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A shutdown lifted within the minute keeps the client; a later one warns again.
TEST(ShutdownWatch, LiftedShutdownIsForgottenAndWarnsAgain)
{
    TShutdownCheck check;
    ShutdownInfoType on;
    on.ShutDown = true;
    ShutdownInfoType off;
    EXPECT_FALSE(check.Check(on, true).Message.isEmpty());
    const TShutdownCheck::Outcome lifted = check.Check(off, true);
    EXPECT_FALSE(lifted.Halt);
    EXPECT_FALSE(check.ShutdownWarned());
    const TShutdownCheck::Outcome again = check.Check(on, true);
    EXPECT_FALSE(again.Halt);
    EXPECT_TRUE(again.Message.startsWith(Manual));
}

// The check runs when the timer starts and on every fourth tick, also after
// more than 2^31 milliseconds (24.8 days) of uptime, where a 32-bit
// millisecond count would have wrapped.
TEST(ShutdownWatch, MinuteMarksKeepTheirRhythmPastTwoToThe31Milliseconds)
{
    TShutdownCheck check;
    EXPECT_TRUE(check.IsCheckDue());
    const quint64 pastWrap = (quint64(1) << 31) / TShutdownCheck::TickMs + 10;
    quint64 marks = 0;
    for (quint64 tick = 1; tick <= pastWrap; ++tick) {
        const bool due = check.Tick();
        ASSERT_EQ(due, tick % 4 == 0) << "tick " << tick;
        marks += due ? 1 : 0;
    }
    EXPECT_GT(check.ElapsedMs(), qint64(1) << 31);
    EXPECT_EQ(marks, pastWrap / 4);
    while (!check.Tick()) {
    }
    EXPECT_EQ(check.ElapsedMs() % 60000, 0);
}

// Starting the client while a manual shutdown is set: the message without
// the one-minute notice, then the end, before anybody logs in.
TEST(ShutdownWatch, StartDuringManualShutdownEndsTheClient)
{
    kest::test::ClientFixture client;
    {
        TIniMemo ini(client.settingsFile());
        ini.WriteBool(QStringLiteral("Database Admin"), QStringLiteral("ShutDown"), true);
    }
    kest::test::ScriptedBoxes boxes;
    kest::test::ExpectHalt halt;
    try {
        client.start();
        FAIL() << "the client started during a shutdown";
    } catch (const kest::test::HaltRequested& h) {
        EXPECT_EQ(h.exitCode, 0);
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "System Shutdown");
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(Manual));
    EXPECT_FALSE(boxes.shown()[0].text.contains(OneMinute));
}

// A logged-in user is warned at the minute mark and the client ends at the
// next one; no change poll runs meanwhile.
TEST(ShutdownWatch, LoggedInUserIsWarnedThenEndedAMinuteLater)
{
    kest::test::ClientFixture client;
    TSplashForm& shell = client.start();
    programState().LoginInfo.LoggedIn = true;
    {
        TIniMemo ini(client.settingsFile());
        ini.WriteBool(QStringLiteral("Database Admin"), QStringLiteral("ShutDown"), true);
    }
    kest::test::ScriptedBoxes boxes;
    for (int tick = 1; tick <= 4; ++tick) {
        shell.TimerTick();
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(OneMinute));
    EXPECT_TRUE(shell.ShutdownInfo.ShutDown);
    for (int tick = 5; tick <= 7; ++tick) {
        shell.TimerTick();
    }
    kest::test::ExpectHalt halt;
    EXPECT_THROW(shell.TimerTick(), kest::test::HaltRequested);
    EXPECT_EQ(boxes.shown().size(), 1);
}

} // namespace
