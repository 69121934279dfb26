// The client, meeting the file-size limit (a quota, `ulimit -f`), is told
// by the failed write, as on a full disk, and reports it: the system's
// signal at the limit must not end it without a word (an empty settings
// file left behind), whatever disposition the shell that started it left.

#include "client/app/ProgramBody.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Arguments: the file to write past a ten-byte limit.
KEST_TEST_CHILD(writePastTheLimit)
{
    std::signal(SIGXFSZ, SIG_DFL);
    kest::shell::prepareProgram();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 10;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    QFile file(args.at(0));
    if (!file.open(QIODevice::WriteOnly)) {
        return 3;
    }
    const qint64 written = file.write(QByteArray(4096, 'x'));
    const bool flushed = file.flush();
    std::printf("written %lld flushed %d\n", static_cast<long long>(written), int(flushed));
    return 0;
}

} // namespace

TEST(ClientFileSizeLimit, AWriteBeyondItFailsAndTheProgramGoesOn)
{
    kest::test::TempFolder dir;
    const kest::test::ChildResult run = kest::test::runChild(QStringLiteral("writePastTheLimit"), {dir.file("big")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("flushed 0"))) << run.output.toStdString();
}
