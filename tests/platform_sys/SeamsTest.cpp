/*
 * Checks that the test doubles take over the plain functions that show boxes, read the clock, halt
 * and start programs. A test creates a double, calls the function as program code would, then
 * looks at what the double answered or recorded.
 */
#include "platform/sys/Seams.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

using namespace kest;

TEST(Seams, ScriptedBoxesAnswerInOrderAndRecord)
{
    test::ScriptedBoxes boxes;
    boxes.answer(IdYes).answer(IdCancel);
    EXPECT_EQ(showMessageBox({"One", "first", BoxIcon::Question, BoxButtons::YesNo}), IdYes);
    EXPECT_EQ(showMessageBox({"Two", "second", BoxIcon::Stop, BoxButtons::OkCancel}), IdCancel);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].caption, "Two");
}

TEST(Seams, FakeClockAndHalt)
{
    test::FakeClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    // Sixty seconds take the clock from 03:04 to 03:05.
    clock.advanceSeconds(60);
    EXPECT_EQ(now(), QDateTime(QDate(2026, 1, 2), QTime(3, 5)));
    test::ExpectHalt expectHalt;
    try {
        // Under ExpectHalt, halt throws instead of ending the process, so the exit code can be
        // checked in the catch.
        halt(3);
        FAIL() << "halt returned";
    } catch (const test::HaltRequested& h) {
        EXPECT_EQ(h.exitCode, 3);
    }
}

TEST(Seams, RecordedProgramStart)
{
    test::ProgramStartRecorder recorder;
    const StartResult r = startProgram("/srv/KestAdm", {"/P", "/srv"}, "/srv");
    EXPECT_TRUE(r.started);
    ASSERT_EQ(recorder.starts().size(), 1);
    EXPECT_EQ(recorder.starts()[0].arguments, (QStringList{"/P", "/srv"}));
}
