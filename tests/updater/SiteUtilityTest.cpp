// A site made by the project's tool, with a client installed in a folder of
// its own and brought up to date by Kestup: the client starts the site's
// database utility, which the tool placed in the server directory.

#include "tests/updater/UpdateSite.h"

#include "data/settings/StartupGlobals.h"
#include "platform/sys/Seams.h"

#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

using namespace kest::test;

namespace {

int runProgram(const QString& program, const QStringList& arguments, const QString& configHome, QString& errors)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", configHome);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) {
        return -1;
    }
    errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

TEST(SiteUtility, AClientUpdatedByKestupStartsTheUtilityTheToolPlacedInTheServerDirectory)
{
    UpdateSite site(2, 1);
    // The project's tool makes the site in the server folder, which holds
    // the newer client and setup already.
    const QString made = site.folder.file("made");
    QString errors;
    ASSERT_EQ(runProgram(KEST_NEWSERVER, {made}, site.folder.file("config"), errors), 0) << errors.toStdString();
    for (const QString& entry : QDir(made).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        ASSERT_TRUE(QFile::rename(QDir(made).filePath(entry), QDir(site.server).filePath(entry))) << entry.toStdString();
    }
    const QFileInfo utility(QDir(site.server).filePath("KestAdm"));
    ASSERT_TRUE(utility.isFile() && utility.isExecutable()) << "the tool placed no KestAdm in the server directory";

    // Kestup, run from the server folder as the client starts it, brings
    // the local client up to date: the local folder holds the client only.
    ASSERT_TRUE(QFile::copy(KESTUP_PROGRAM, QDir(site.server).filePath("Kestup")));
    ASSERT_EQ(runProgram(QDir(site.server).filePath("Kestup"), {"/L", site.local}, site.folder.file("config"), errors), 0)
        << errors.toStdString();
    EXPECT_EQ(contentOf(site.localClient()), contentOf(stubProgram(2)));
    EXPECT_FALSE(QFileInfo::exists(QDir(site.local).filePath("KestAdm")));

    // The client's Backup starts the server directory's utility, which runs.
    const QString runtime = site.folder.file("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(site.folder.file("config")));
    // Started for real: the system's own program start.
    kest::setProgramStarter({});
    programState().ServerDir = site.server;
    programState().SettingsFileName = QDir(site.server).filePath("KestSys.ini");
    ASSERT_NO_THROW(RunDatabaseUtility(1, QString()));
    programState().ServerDir.clear();
    programState().SettingsFileName.clear();
    // The utility holds its site's lock once it runs; the lock names it once
    // its holder has written it (the file is there a moment before).
    qint64 pid = 0;
    QString host;
    QString application;
    const auto named = [&] {
        const QStringList locks = QDir(runtime).entryList({"KestAdm*.lock"}, QDir::Files);
        return !locks.isEmpty() && QLockFile(QDir(runtime).filePath(locks.first())).getLockInfo(&pid, &host, &application);
    };
    while (!named()) {
        QThread::msleep(50);
    }
    EXPECT_EQ(QDir(runtime).entryList({"KestAdm*.lock"}, QDir::Files).size(), 1);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath(), utility.canonicalFilePath());
    ::kill(pid_t(pid), SIGTERM);
    while (QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid))) {
        QThread::msleep(50);
    }
}

// A server directory without the utility (made before the tool placed one):
// the client, alone in its folder, starts the one the system has installed.
TEST(SiteUtility, WithoutOneInTheServerDirectoryTheInstalledUtilityIsStarted)
{
    UpdateSite site(1, 1);
    const QString bin = site.folder.file("bin");
    QDir().mkpath(bin);
    placeProgram(QDir(bin).filePath("KestAdm"), 1);
    const ScopedEnv path("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
    programState().ServerDir = site.server;
    programState().SettingsFileName = QDir(site.server).filePath("KestSys.ini");
    ProgramStartRecorder starts;
    EXPECT_NO_THROW(RunDatabaseUtility(1, QString()));
    programState().ServerDir.clear();
    programState().SettingsFileName.clear();
    ASSERT_EQ(starts.starts().size(), 1);
    EXPECT_EQ(starts.starts()[0].program, QDir(bin).filePath("KestAdm"));
    EXPECT_EQ(starts.starts()[0].workingDirectory, site.server);
}
