// Hints as the user meets them in the assembled client: a hint shows when
// the mouse has rested on a button a little under half a second, and goes
// away ten seconds later, however long its text.

#include "JourneyClient.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/forms/QuorHints.h"

#include <QElapsedTimer>
#include <QToolTip>

namespace kest::test {
namespace {

// Waits until the tool tip's visibility is Shown, at most Limit
// milliseconds; the time it took, or -1.
int waitForTip(bool Shown, int Limit)
{
    QElapsedTimer clock;
    clock.start();
    while (QToolTip::isVisible() != Shown) {
        if (clock.elapsed() > Limit) {
            return -1;
        }
        QTest::qWait(10);
    }
    return int(clock.elapsed());
}

TEST(HintTiming, AHintShowsAfterTheHintPauseAndHidesAfterTheHidePause)
{
    JourneyClient client(2);
    ASSERT_TRUE(client.available());
    // The hint handler, as the program installs it before it starts.
    InstallQuorHints();
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    auto* button = main->findChild<TSpeedBtn*>(QStringLiteral("RefreshButton"));
    ASSERT_NE(button, nullptr);
    // A hint longer than Qt's own display time allows for ten seconds.
    button->setToolTip(QStringLiteral("Refresh|") + QString(300, u'x'));
    main->activateWindow();
    QApplication::setActiveWindow(main);
    QToolTip::hideText();
    QTest::qWait(50);

    QTest::mouseMove(button, button->rect().center());
    QTest::mouseMove(button, button->rect().center() + QPoint(1, 0));
    const int shownAfter = waitForTip(true, 2000);
    ASSERT_GE(shownAfter, 0) << "no hint";
    EXPECT_GE(shownAfter, 300);
    EXPECT_LE(shownAfter, 600);
    const int hiddenAfter = waitForTip(false, 15000);
    EXPECT_GE(hiddenAfter, 9000);
    EXPECT_LE(hiddenAfter, 10800);
}

} // namespace
} // namespace kest::test
