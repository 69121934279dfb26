#pragma once
// The programs a test's code starts detached run on their own, and may run
// after the call that started them returned. This process takes them over
// when their parent ends (it becomes their subreaper), so that a test waits
// for each of them to have ended, then looks at what they left, instead of
// guessing how long they take.
//
//     kest::test::adoptStartedPrograms();        // before anything is started
//     ... the code under test starts programs ...
//     kest::test::waitForStartedPrograms();      // every one has ended
//
// Watched programs (kest::startWatchedProgram) are the program's own
// children, and their end reaches it through the event loop: a test lets
// the loop run until they have ended (waitForWatchedPrograms) before it
// waits for the others, which would take their end away from it.

#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace kest::test {

// Runs the event loop until every watched program has ended and its end
// has been handled. A program still running after a minute fails the case
// (a stand-in that waits for something the test never gives).
inline void waitForWatchedPrograms()
{
    const QDeadlineTimer stuck(60000);
    // Wakes the wait below now and then to look at the deadline.
    QTimer wake;
    wake.start(100);
    while (kest::runningWatchedPrograms() > 0 && !stuck.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(kest::runningWatchedPrograms(), 0) << "a watched program did not end";
    QCoreApplication::processEvents();
}

inline void adoptStartedPrograms()
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

// Waits until every child of this process has ended: the programs it
// started itself and those it took over.
inline void waitForStartedPrograms()
{
    waitForWatchedPrograms();
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
}

} // namespace kest::test
