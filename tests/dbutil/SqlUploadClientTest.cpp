// An uploaded database serves the client: KestAdm uploads a site's tables
// unattended, the site is switched to SQL mode, and the real Kest starts on
// it as far as its main window with the work requests.

#include "SqlScratchDatabase.h"
#include "data/settings/IniMemo.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs a program on the fixture's folder (its own settings and runtime
// folders); the exit code, or -1 when it did not end within Seconds.
int runProgram(const kest::test::ClientFixture& client, const QString& program, const QStringList& arguments,
               QString* errors, int seconds = kest::test::kPatientSeconds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QDir(client.folder()).filePath("config"));
    const QString runtime = QDir(client.folder()).filePath("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(seconds * 1000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

TEST(SqlUploadClient, KestRunsInSQLModeOnTheUploadedDatabase)
{
    SqlScratchDatabase scratch;
    SKIP_WITHOUT_SQL_SERVER(scratch);
    kest::test::ClientFixture client(25);
    // The demo's people and ME, who logs in without a dialog.
    client.addPeople({{QStringLiteral("ME"), QStringLiteral("User")}}, QStringLiteral("ME"));
    const QString registry = QDir(client.folder()).filePath("config/Quorvin");
    QDir().mkpath(registry);
    TIniMemo kestIni(QDir(registry).filePath("Kest.ini"));
    kestIni.WriteString("Login", "LoginID", "ME");
    kestIni.WriteString("Login", "AutomaticLogin", "1");
    {
        TIniMemo ini(client.settingsFile());
        ini.WriteString("Settings", "Driver", "POSTGRESQL");
        ini.WriteString("POSTGRESQL", "ServerName", SqlScratchDatabase::serverName());
        ini.WriteString("POSTGRESQL", "DatabaseName", scratch.name());
        ini.WriteString("POSTGRESQL", "UserName", SqlScratchDatabase::param("user"));
        ini.WriteString("POSTGRESQL", "HostName", "admin-pc");
        for (const auto& [key, value] : kest::test::patientLinkSettings()) {
            ini.WriteString("POSTGRESQL", key, value);
        }
    }
    QString errors;
    ASSERT_EQ(runProgram(client, QStringLiteral(KEST_ADM_PROGRAM), {"/P", client.serverDir(), "/A", "/T", "4"}, &errors), 0)
        << errors.toStdString();
    ASSERT_EQ(TIniMemo(client.settingsFile()).ReadInteger("Settings", "SQLLoaded", 0), 1);

    // The shared-directory tables go away: what the client reads now is the upload.
    ASSERT_TRUE(QDir(client.serverDir()).rename("Database", "Database.uploaded"));
    TIniMemo(client.settingsFile()).WriteBool("Settings", "UseSQL", true);
    EXPECT_EQ(runProgram(client, kest::test::ClientFixture::clientProgram(), {"/P", client.serverDir(), "/Halt", "3"}, &errors), 0)
        << errors.toStdString();
}
