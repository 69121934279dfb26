// The real Kestup program, run from a server folder on a local client
// folder: its exit code, the files it leaves and what it starts.

#include "tests/support/StartedPrograms.h"
#include "tests/updater/UpdateSite.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>
#include <csignal>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kest::test;

namespace {

struct KestupRun {
    int exitCode = -1;
    QString errors;
};

// Starts the copy of Kestup in the server folder, as the client does.
void startKestup(QProcess& process, const UpdateSite& site, const QStringList& arguments)
{
    kest::test::adoptStartedPrograms();
    const QString program = QDir(site.server).filePath("Kestup");
    if (!QFileInfo::exists(program)) {
        QFile::copy(KESTUP_PROGRAM, program);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", site.folder.file("config"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
}

// What a file size limit does to a run's write past it.
enum class AtFileLimit { WriteFails, RunEnds };

// Runs the copy of Kestup in the server folder to its end; FileLimit > 0
// keeps it from writing any file larger than that many bytes.
KestupRun runKestup(const UpdateSite& site, const QStringList& arguments, rlim_t fileLimit = 0,
                    AtFileLimit atLimit = AtFileLimit::WriteFails)
{
    QProcess process;
    if (fileLimit > 0) {
        process.setChildProcessModifier([fileLimit, atLimit] {
            // Ended by the signal, the run leaves no core behind.
            ::signal(SIGXFSZ, atLimit == AtFileLimit::WriteFails ? SIG_IGN : SIG_DFL);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    startKestup(process, site, arguments);
    KestupRun run;
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) {
        ADD_FAILURE() << "Kestup did not run: " << qPrintable(process.errorString());
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The arguments a stub program was started with, once every program the
// runs started has ended; none when it was not started.
std::optional<QStringList> startedWith(const QString& program)
{
    kest::test::waitForStartedPrograms();
    const QString ran = program + ".ran";
    if (!QFileInfo::exists(ran)) {
        return std::nullopt;
    }
    QStringList args;
    for (const auto& value : QJsonDocument::fromJson(contentOf(ran)).array()) {
        args << value.toString();
    }
    return args;
}

// The hidden temporary copies of the client in the local folder.
QStringList temporaryCopies(const UpdateSite& site)
{
    return QDir(site.local).entryList({".Kest.*.tmp"}, QDir::Files | QDir::Hidden, QDir::Name);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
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
    EXPECT_EQ(startedWith(QDir(site.server).filePath("setup")), std::nullopt);
}

// A client started with its server path and no local settings restarts
// with that path: the arguments after "/Args" reach it as they were.
TEST(KestupProgram, TheRestartedClientKeepsItsServerPath)
{
    UpdateSite site(2, 1);
    const KestupRun run = runKestup(site, {"/L", site.local, "/Args", "/P", site.server + "/", "/Trace"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.errors);
    EXPECT_EQ(startedWith(site.localClient()), QStringList({"/P", site.server + "/", "/Trace"}));
}

// A run killed while it copies leaves its temporary copy behind; the next
// run removes it and updates the client. The first run is killed in its
// copy for certain: a file size limit smaller than the client has the
// system end it at its first write past the limit.
TEST(KestupProgram, ACopyLeftByAKilledRunIsRemovedByTheNext)
{
    UpdateSite site(2, 1);
    const KestupRun first = runKestup(site, {"/L", site.local}, 4096, AtFileLimit::RunEnds);
    EXPECT_EQ(first.exitCode, -1) << "ended by the system, not by itself: " << qPrintable(first.errors);
    ASSERT_EQ(temporaryCopies(site).size(), 1) << "the run was killed in its copy";
    EXPECT_EQ(contentOf(site.localClient()), contentOf(stubProgram(1)));

    const KestupRun second = runKestup(site, {"/L", site.local});
    EXPECT_EQ(second.exitCode, 0) << qPrintable(second.errors);
    EXPECT_EQ(temporaryCopies(site), QStringList());
    EXPECT_EQ(contentOf(site.localClient()), contentOf(site.serverClient()));
}

// Only temporary copies that no live run is writing are removed, whether or
// not this run copies anything: one whose writer still holds its lock stays,
// and so do files that are no temporary copy of a program.
TEST(KestupProgram, OnlyAbandonedTemporaryCopiesAreRemoved)
{
    struct Case {
        const char* name;
        int serverVersion;
        int exitCode;
    };
    const Case cases[] = {
        {"a newer client is copied", 2, 0},
        {"nothing newer, setup runs", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSite site(c.serverVersion, 1);
        const QString abandoned = QDir(site.local).filePath(".Kest.aB3xY9.tmp");
        const QString live = QDir(site.local).filePath(".Kest.Live42.tmp");
        const QStringList others = {".Kest.tmp", ".Kest.aB3xY9.tmp.keep", "Kest.aB3xY9.tmp", ".Notes.aB3xY9.tmp"};
        writeFile(abandoned, QByteArray(4096, 'a'));
        writeFile(live, QByteArray(4096, 'l'));
        for (const QString& name : others) {
            writeFile(QDir(site.local).filePath(name), "mine");
        }
        // The live copy's writer: its lock is held as long as the file is open.
        QFile writer(live);
        ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
        ASSERT_EQ(::flock(writer.handle(), LOCK_EX | LOCK_NB), 0);

        const KestupRun run = runKestup(site, {"/L", site.local});
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.errors);
        EXPECT_FALSE(QFileInfo::exists(abandoned));
        EXPECT_EQ(contentOf(live), QByteArray(4096, 'l'));
        for (const QString& name : others) {
            EXPECT_EQ(contentOf(QDir(site.local).filePath(name)), "mine") << qPrintable(name);
        }
        EXPECT_EQ(contentOf(site.localClient()), contentOf(stubProgram(c.serverVersion == 2 ? 2 : 1)));
    }
}
