// The real Kest program, started headless on a server directory made by the
// project's tool: where it finds the server, how it ends at the "/Halt"
// stages after the log-in, and that a start-up failure ends it with its
// message instead of waiting on a box nobody can answer.

#include "tests/support/ClientFixture.h"
#include "tests/support/OldServer.h"

#include "data/settings/IniMemo.h"
#include "tools/NewServer.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using kest::test::ClientFixture;

struct ClientRun {
    bool ended = false;
    int exitCode = -1;
    QString errors;
};

// Runs Program until it ends, or for Seconds at most (then it is killed
// and counts as still running).
ClientRun runClient(const ClientFixture& client, const QString& program, const QStringList& arguments, int seconds)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(client.folder()).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TMPDIR"), client.folder());
    const QString runtime = QDir(client.folder()).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ClientRun run;
    if (!process.waitForStarted(kest::test::kPatientMs)) {
        ADD_FAILURE() << "Kest did not start: " << process.errorString().toStdString();
        return run;
    }
    run.ended = process.waitForFinished(seconds * 1000);
    if (!run.ended) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QStringList sessionFiles(const QString& serverDir)
{
    return QDir(QDir(serverDir).filePath(QStringLiteral("kest-sessions"))).entryList({QStringLiteral("*.ses")}, QDir::Files);
}

struct ProgramCase {
    const char* name;
    // Prepares the case; gives the program to run and its arguments.
    std::function<QStringList(ClientFixture&, QString& program)> arrange;
    bool ends;          // false: still running (in its message loop) after a while
    int exitCode;
    QString errorPart;  // a box written to standard error; empty: none at all
};

class KestProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(KestProgram, EndsAsExpected)
{
    const ProgramCase& c = GetParam();
    ClientFixture client;
    QString program = ClientFixture::clientProgram();
    const QStringList arguments = c.arrange(client, program);
    const ClientRun run = runClient(client, program, arguments, c.ends ? kest::test::kPatientSeconds : 4);
    EXPECT_EQ(run.ended, c.ends) << run.errors.toStdString();
    if (c.ends) {
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    }
    if (c.errorPart.isEmpty()) {
        EXPECT_TRUE(run.errors.trimmed().isEmpty()) << run.errors.toStdString();
    } else {
        EXPECT_TRUE(run.errors.contains(c.errorPart)) << run.errors.toStdString();
    }
    if (run.ended) {
        EXPECT_TRUE(sessionFiles(client.serverDir()).isEmpty()) << "a session left behind";
    }
}

// A user of this machine who logs in automatically, as a headless run
// must: nobody can answer the log-in dialog.
void logInAutomatically(ClientFixture& c)
{
    // Two people: with one, the dialog proposes ADMIN instead of the last user.
    c.addPeople({{QStringLiteral("ADMIN"), QStringLiteral("System")}, {QStringLiteral("ME"), QStringLiteral("User")}},
                QStringLiteral("ME"));
    const QString registry = QDir(c.folder()).filePath(QStringLiteral("config/Quorvin"));
    QDir().mkpath(registry);
    TIniMemo ini(QDir(registry).filePath(QStringLiteral("Kest.ini")));
    ini.WriteString(QStringLiteral("Login"), QStringLiteral("LoginID"), QStringLiteral("ME"));
    ini.WriteString(QStringLiteral("Login"), QStringLiteral("AutomaticLogin"), QStringLiteral("1"));
}

QStringList withServer(ClientFixture& c, const QStringList& more)
{
    logInAutomatically(c);
    return QStringList{QStringLiteral("/P"), c.serverDir()} + more;
}

// The client installed in a folder of its own, sent to the server by Kest.ini.
QStringList throughKestIni(ClientFixture& c, QString& program, const QStringList& more)
{
    logInAutomatically(c);
    const QString install = c.useLocalCopy();
    program = c.programFile();
    TIniMemo ini(QDir(install).filePath(QStringLiteral("Kest.ini")));
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("ServerPath"), c.serverDir());
    return more;
}

INSTANTIATE_TEST_SUITE_P(
    Client, KestProgram,
    ::testing::Values(
        ProgramCase{"MissingSettingsFileEndsWithItsMessage",
                    [](ClientFixture& c, QString&) {
                        QFile::remove(c.settingsFile());
                        return withServer(c, {});
                    },
                    true, 1, "Initialization Error: Cannot Access file :"},
        ProgramCase{"HaltStage3AfterTheMainWindowOpensTheWorkRequests",
                    [](ClientFixture& c, QString&) { return withServer(c, {"/Halt", "3"}); }, true, 0, {}},
        ProgramCase{"HaltStage4AfterTheTabProfile",
                    [](ClientFixture& c, QString&) { return withServer(c, {"/Halt", "4"}); }, true, 0, {}},
        ProgramCase{"HaltStage5AfterLogInWithServerPath",
                    [](ClientFixture& c, QString&) { return withServer(c, {"/Halt", "5"}); }, true, 0, {}},
        ProgramCase{"HaltStage6AfterLogInWithServerPath",
                    [](ClientFixture& c, QString&) { return withServer(c, {"/halt", "6"}); }, true, 0, {}},
        // Another user made the private temporary folder's name first in
        // the shared temporary folder (as root: a folder given to nobody;
        // else a link to a folder of someone else's): the client starts.
        ProgramCase{"HaltStage5WithTheTemporaryFolderTakenByAnotherUser",
                    [](ClientFixture& c, QString&) {
                        const QByteArray taken =
                            QFile::encodeName(QDir(c.folder()).filePath(QStringLiteral("kest-%1").arg(::geteuid())));
                        if (::geteuid() == 0) {
                            EXPECT_EQ(::mkdir(taken.constData(), 0777), 0);
                            EXPECT_EQ(::chown(taken.constData(), 65534, 65534), 0);
                        } else {
                            EXPECT_EQ(::symlink("/", taken.constData()), 0);
                        }
                        return withServer(c, {"/Halt", "5"});
                    },
                    true, 0, {}},
        ProgramCase{"HaltStage5ThroughKestIni",
                    [](ClientFixture& c, QString& p) { return throughKestIni(c, p, {"/Halt", "5"}); }, true, 0, {}},
        ProgramCase{"WithoutHaltStageItRuns",
                    [](ClientFixture& c, QString& p) { return throughKestIni(c, p, {}); }, false, 0, {}},
        ProgramCase{"WithoutServerTheProgramFolderHasNoSettings",
                    [](ClientFixture& c, QString& p) {
                        c.useLocalCopy();
                        p = c.programFile();
                        return QStringList{"/Halt", "5"};
                    },
                    true, 1, "install/KestSys.ini"},
        // A run that reached the log-in would end at stage 5; on an old
        // database it waits at the upgrade dialog instead.
        ProgramCase{"OldServerWaitsAtTheUpgradeDialog",
                    [](ClientFixture& c, QString&) {
                        kest::test::makeLevelZeroServer(c.serverDir());
                        return QStringList{"/P", c.serverDir(), "/Halt", "5"};
                    },
                    false, 0, {}},
        ProgramCase{"SwitchWithoutValueEnds",
                    [](ClientFixture& c, QString&) { return withServer(c, {"/Halt"}); }, true, 1,
                    "Required Argument Missing"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
