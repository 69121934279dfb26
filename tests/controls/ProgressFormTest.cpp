// The progress window of long searches: seen only after half a second,
// moved in 5 % steps, cancelled through the caller's flag.

#include "controls/dialogs/ProgressForm.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives a progress form through BeginProgress, SetProgress and EndProgress and checks when it
// appears, how tall it is and how far its bar moves. The pause before the window shows runs in the
// event loop, so a test must let events run after BeginProgress to see the window or to prove that
// it stays away. Cancelling goes back through the caller's bool, which is cleared at the start and
// set by the button.
TEST(ProgressForm, AShortSearchShowsNoWindow)
{
    TProgressForm form;
    form.BeginProgress(QStringLiteral("Searching..."), nullptr, 100);
    // The search takes events but ends before the window's pause, however
    // slowly the machine runs: the pause is counted in the event loop alone.
    QCoreApplication::processEvents();
    form.SetProgress(50);
    form.EndProgress();
    // 600 ms outlasts the half-second pause, so a timer still running after EndProgress would show
    // the window here.
    QTest::qWait(600);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer->isActive());
}

TEST(ProgressForm, ALongSearchShowsAfterHalfASecondAndCanBeCancelled)
{
    TProgressForm form;
    // Starts as true so that the clearing done by BeginProgress can be seen.
    bool cancelled = true;
    QElapsedTimer clock;
    clock.start();
    form.BeginProgress(QStringLiteral("Searching..."), &cancelled, 100);
    EXPECT_FALSE(cancelled) << "the flag starts cleared";
    EXPECT_EQ(form.height(), 3 * 10 + form.CancelButton->height() + 19);
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isVisible(); }, kest::test::kPatientMs));
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Searching..."));
    EXPECT_EQ(form.CancelButton->x(), (form.width() - form.CancelButton->width()) / 2) << "Cancel centred";

    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(form.isVisible());
}

TEST(ProgressForm, WithoutAFlagThereIsNoCancelButton)
{
    TProgressForm form;
    form.BeginProgress(QStringLiteral("Counting"), nullptr, 10);
    EXPECT_TRUE(form.CancelButton->isHidden());
    EXPECT_EQ(form.height(), 2 * 10 + 19);
    QTest::keyClick(&form, Qt::Key_Escape);
    form.EndProgress();
}

TEST(ProgressForm, TheBarMovesInStepsOfFivePercent)
{
    TProgressForm form;
    form.BeginProgress(QStringLiteral("Searching..."), nullptr, 200);
    EXPECT_EQ(form.Gauge->maximum(), 200);
    EXPECT_EQ(form.Gauge->value(), 0);
    // 5 % of 200 is 10. Position 1 shows at once and 5 waits; 10 moves the bar though it is only 9
    // past the 1 shown, so steps are not counted from the bar's last value.
    const struct {
        int position;
        int bar;
    } steps[] = {{1, 1}, {5, 1}, {10, 10}, {11, 10}, {19, 10}, {20, 20}, {150, 150}, {200, 200}};
    for (const auto& s : steps) {
        form.SetProgress(s.position);
        EXPECT_EQ(form.Gauge->value(), s.bar) << "position " << s.position;
    }
    form.EndProgress();
}

} // namespace
