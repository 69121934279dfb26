// The real Kestup program, run from a server folder on a local client
// folder: its exit code, the files it leaves and what it starts.

#include "tests/updater/UpdateSite.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace kest::test;

namespace {

struct KestupRun {
    int exitCode = -1;
    QString errors;
};

// Runs the copy of Kestup in the server folder; FileLimit > 0 keeps it from
// writing any file larger than that many bytes.
KestupRun runKestup(const UpdateSite& site, const QStringList& arguments, rlim_t fileLimit = 0)
{
    const QString program = QDir(site.server).filePath("Kestup");
    if (!QFileInfo::exists(program)) {
        QFile::copy(KESTUP_PROGRAM, program);
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", site.folder.file("config"));
    process.setProcessEnvironment(env);
    if (fileLimit > 0) {
        process.setChildProcessModifier([fileLimit] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(program, arguments);
    KestupRun run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        ADD_FAILURE() << "Kestup did not run to its end";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The arguments a stub program was started with, once it has run.
std::optional<QStringList> startedWith(const QString& program)
{
    QDeadlineTimer deadline(10000);
    const QString ran = program + ".ran";
    while (!QFileInfo::exists(ran) && !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    QThread::msleep(100);
    if (!QFileInfo::exists(ran)) {
        return std::nullopt;
    }
    QStringList args;
    for (const auto& value : QJsonDocument::fromJson(contentOf(ran)).array()) {
        args << value.toString();
    }
    return args;
}

} // namespace

TEST(KestupProgram, ANewerClientIsCopiedAndRestartedWithItsArguments)
{
    UpdateSite site(2, 1);
    const KestupRun run = runKestup(site, {"/L", site.local, "/Args", "/Sql", "two words", ""});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.errors);
    EXPECT_EQ(contentOf(site.localClient()), contentOf(stubProgram(2)));
    EXPECT_TRUE(QFileInfo(site.localClient()).isExecutable());
    EXPECT_EQ(startedWith(site.localClient()), QStringList({"/Sql", "two words", ""}));
    EXPECT_FALSE(QFileInfo::exists(QDir(site.server).filePath("setup.ran")));
}

TEST(KestupProgram, AnOlderServerClientRunsSetup)
{
    UpdateSite site(1, 2);
    const KestupRun run = runKestup(site, {"/L", site.local});
    EXPECT_EQ(run.exitCode, 2) << qPrintable(run.errors);
    EXPECT_EQ(contentOf(site.localClient()), contentOf(stubProgram(2)));
    EXPECT_EQ(startedWith(QDir(site.server).filePath("setup")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(site.localClient() + ".ran"));
}

// The local folder takes no file as large as the client: the copy fails,
// the old client stays and setup runs in its place.
TEST(KestupProgram, AnUnwritableClientFolderKeepsTheOldClient)
{
    UpdateSite site(2, 1);
    const QByteArray oldClient = contentOf(site.localClient());
    const KestupRun run = runKestup(site, {"/L", site.local, "/Args", "/Sql"}, 4096);
    EXPECT_EQ(run.exitCode, 2) << qPrintable(run.errors);
    EXPECT_TRUE(run.errors.contains("Copy of Kest failed.")) << qPrintable(run.errors);
    EXPECT_EQ(contentOf(site.localClient()), oldClient);
    EXPECT_EQ(QDir(site.local).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(startedWith(QDir(site.server).filePath("setup")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(site.localClient() + ".ran"));
}

TEST(KestupProgram, AMissingLocalFolderValueStopsTheRun)
{
    UpdateSite site(2, 1);
    const KestupRun run = runKestup(site, {"/L"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("Required Argument Missing")) << qPrintable(run.errors);
    EXPECT_TRUE(run.errors.contains("Invalid Parameter. Cannot run Client Update./L")) << qPrintable(run.errors);
    EXPECT_EQ(contentOf(site.localClient()), contentOf(stubProgram(1)));
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(QDir(site.server).filePath("setup.ran")));
}
