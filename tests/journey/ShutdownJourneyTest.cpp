// The administrator's shutdown reaching a client whose user is away: the
// warning box stays open, nobody answers it, and the client still ends at
// the next check, so it no longer keeps the database from the utility.

#include "ChildClient.h"

#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "tests/support/ChildProcess.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// A client logged in as args[1] on the server directory in args[0]. Once it
// runs, the shutdown is set and the shell's ticks come every 25 ms (a
// minute's check every 100 ms). The warning box is a modal box nobody
// closes for 10 seconds; the client is expected to end meanwhile.
KEST_TEST_CHILD(clientLeavesShutdownBoxOpen)
{
    kest::test::ChildClient client(args.at(0), args.at(1));
    TSplashForm* shell = client.shell();
    if (shell == nullptr || !programState().LoginInfo.LoggedIn || shell->ShellTimer == nullptr) {
        return 2;
    }
    {
        TIniMemo ini(client.fixture().settingsFile());
        ini.WriteBool(QStringLiteral("Database Admin"), QStringLiteral("ShutDown"), true);
    }
    // The end is what is looked for; the program's own way out (databases
    // released, then the process ends) is not what this case is about.
    kest::setHaltHandler([](int code) {
        std::printf("halt %d\n", code);
        std::fflush(stdout);
        std::_Exit(code);
    });
    kest::setMessageBoxHandler([](const kest::MessageBoxRequest& box) {
        std::printf("box: %s\n", qPrintable(box.caption));
        std::fflush(stdout);
        QEventLoop open;
        QTimer::singleShot(10000, &open, &QEventLoop::quit);
        open.exec();
        std::printf("box closed\n");
        std::fflush(stdout);
        return int(kest::IdOk);
    });
    shell->ShellTimer->setInterval(25);
    QEventLoop running;
    QTimer::singleShot(15000, &running, &QEventLoop::quit);
    running.exec();
    std::printf("still running\n");
    return 9;
}

} // namespace

namespace kest::test {
namespace {

TEST(ShutdownJourney, AWarnedClientEndsAtTheNextCheckWhileItsBoxIsStillOpen)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    const ChildResult run = runChild(QStringLiteral("clientLeavesShutdownBoxOpen"), {client.fixture().serverDir(), QStringLiteral("TESTER")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.output.trimmed(), QStringLiteral("box: System Shutdown\nhalt 0")) << run.errors.toStdString();
}

} // namespace
} // namespace kest::test
