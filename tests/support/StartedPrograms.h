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

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace kest::test {

inline void adoptStartedPrograms()
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

// Waits until every child of this process has ended: the programs it
// started itself and those it took over.
inline void waitForStartedPrograms()
{
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
}

} // namespace kest::test
