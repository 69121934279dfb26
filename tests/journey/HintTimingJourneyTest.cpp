// Hints as the user meets them in the assembled client: a hint shows when
// the mouse has rested on a button a little under half a second, and goes
// away ten seconds later, however long its text.
//
// The pauses are the program's timers, not the time a busy machine takes to
// run them: the case finds the timer the mouse's rest started and the one
// the shown hint started, checks their intervals, and fires each itself.

#include "JourneyClient.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/forms/QuorHints.h"

#include <QAbstractEventDispatcher>
#include <QStyle>
#include <QTimerEvent>
#include <QToolTip>

#include <optional>

namespace kest::test {
namespace {

// The timers that run for Object, as the event loop holds them.
QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject* object)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(object);
}

// The id of Object's running timer of Interval milliseconds, if any.
std::optional<int> timerOf(QObject* object, int interval)
{
    for (const QAbstractEventDispatcher::TimerInfo& t : timersOf(object)) {
        if (t.interval == interval) {
            return t.timerId;
        }
    }
    return std::nullopt;
}

QString intervalsOf(QObject* object)
{
    QStringList all;
    for (const QAbstractEventDispatcher::TimerInfo& t : timersOf(object)) {
        all << QString::number(t.interval);
    }
    return all.join(u' ');
}

// Fires the timer Id of Object now, as the event loop does when it is due.
void fire(QObject* object, int id)
{
    QTimerEvent due(id);
    QApplication::sendEvent(object, &due);
    QApplication::processEvents();
}

// The window that shows the tool tip, while one shows.
QWidget* tipWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->inherits("QTipLabel")) {
            return w;
        }
    }
    return nullptr;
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
    // Right after another hint the next one follows at once: that pause
    // must be over before the mouse comes.
    const int asleepAfter = button->style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay, nullptr, button);
    ASSERT_TRUE(waitUntil([&] { return !timerOf(qApp, asleepAfter); }));

    QTest::mouseMove(button, button->rect().center());
    QTest::mouseMove(button, button->rect().center() + QPoint(1, 0));
    const std::optional<int> wakeUp = timerOf(qApp, 400);
    ASSERT_TRUE(wakeUp) << "no 400 ms timer for the resting mouse; the application's: "
                        << intervalsOf(qApp).toStdString();
    EXPECT_FALSE(QToolTip::isVisible()) << "the hint showed before its pause";
    fire(qApp, *wakeUp);
    ASSERT_TRUE(QToolTip::isVisible()) << "no hint when its pause was over";

    QWidget* tip = tipWindow();
    ASSERT_NE(tip, nullptr);
    const std::optional<int> expiry = timerOf(tip, 10000);
    ASSERT_TRUE(expiry) << "no ten-second timer for the shown hint; the hint's: " << intervalsOf(tip).toStdString();
    fire(tip, *expiry);
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); })) << "the hint stayed when its time was over";
}

} // namespace
} // namespace kest::test
