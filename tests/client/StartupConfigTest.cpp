// The start-up configuration on a server directory made by the project's
// tool: where everything is found, what stops the client (with which
// message), the self-update, and what the client never writes.

#include "client/app/ShellState.h"
#include "client/app/SplashForm.h"
#include "client/app/StartupConfig.h"
#include "client/app/UserTempDir.h"

#include "data/services/FileUtils.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/ClientFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kest::test::ClientFixture;
using kest::test::ExpectHalt;
using kest::test::HaltRequested;
using kest::test::ScriptedBoxes;

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void writeKey(const QString& file, const QString& section, const QString& key, const QString& value)
{
    TIniMemo ini(file);
    ini.WriteString(section, key, value);
}

TEST(StartupConfig, NewServerDirectoryConfiguresTheClient)
{
    ClientFixture client;
    const QByteArray settingsBefore = contents(client.settingsFile());
    TSplashForm& shell = client.start();

    const QString server = QFileInfo(client.serverDir()).canonicalFilePath();
    EXPECT_EQ(programState().ServerDir, server);
    EXPECT_TRUE(clientState().ServerPathGiven);
    EXPECT_EQ(programState().SettingsFileName, client.settingsFile());
    EXPECT_FALSE(programState().SQLMode);
    EXPECT_EQ(programState().DatabaseLevel, 1);
    EXPECT_EQ(programState().DatabaseDir, server + "/Database");
    EXPECT_EQ(LogDatabaseName, "Quorvin_Kest_");
    ASSERT_TRUE(clientState().MainDatabase);
    EXPECT_EQ(QFileInfo(clientState().MainDatabase->Directory()).canonicalFilePath(), programState().DatabaseDir);
    EXPECT_FALSE(clientState().LookupsDatabase) << "one database at the current level";
    EXPECT_TRUE(clientState().LookupsDatabaseName.isEmpty());
    EXPECT_EQ(clientState().DefaultTabFile, server + "/Default.qkp");
    EXPECT_EQ(clientState().PrintTemplateDir, server + "/Template/Print");
    EXPECT_EQ(fld_ID, "ID_") << "names in the form the tables hold";
    EXPECT_TRUE(programState().DefaultColumnList.contains(fld_ID))
        << programState().DefaultColumnList.join(',').toStdString();
    EXPECT_EQ(clientState().NetControlDir, server);
    EXPECT_EQ(Session().NetFileDir(), server);
    EXPECT_EQ(clientState().TempDir, QDir(client.folder()).filePath(QStringLiteral("kest-%1").arg(::geteuid())));
    EXPECT_EQ(modeOf(clientState().TempDir), 0700);
    kest::FixedFileInfo version;
    QString flags;
    ReadFileVersion(client.programFile(), version, flags);
    EXPECT_EQ(shell.VerLabel->text(), "Version " + VersionText(version));
    // The tables open on the configured database.
    EXPECT_NO_THROW(shell.TabLog.Open());
    // The shared settings file is the database utility's to write.
    EXPECT_EQ(contents(client.settingsFile()), settingsBefore);
}

// Where the server directory comes from: "/P", Kest.ini beside the
// program, or the program's own folder; a stored ServerPath naming the
// same folder by another path is taken over, never written.
TEST(StartupConfig, ServerDirectoryFromCommandLineKestIniOrStoredPath)
{
    ClientFixture client;
    const QString install = client.useLocalCopy();
    const QString link = QDir(client.folder()).filePath(QStringLiteral("share"));
    ASSERT_TRUE(QFile::link(client.serverDir(), link));
    writeKey(client.settingsFile(), "Settings", "ServerPath", link);
    const QByteArray settings = contents(client.settingsFile());

    // Kest.ini sends the client to the server; the stored path is the same folder.
    writeKey(QDir(install).filePath("Kest.ini"), "Settings", "ServerPath", client.serverDir());
    client.start({}, false);
    EXPECT_FALSE(clientState().ServerPathGiven);
    EXPECT_EQ(programState().ServerDir, link);
    EXPECT_EQ(programState().SettingsFileName, client.settingsFile());

    // "/P" wins over the stored path.
    client.start();
    EXPECT_EQ(programState().ServerDir, QFileInfo(client.serverDir()).canonicalFilePath());
    EXPECT_EQ(contents(client.settingsFile()), settings);

    // Neither: the program's own folder, which holds no settings.
    QFile::remove(QDir(install).filePath("Kest.ini"));
    ScriptedBoxes boxes;
    ExpectHalt halt;
    EXPECT_THROW(client.start({}, false), HaltRequested);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QDir(install).filePath("KestSys.ini")))
        << boxes.shown()[0].text.toStdString();
}

struct StopCase {
    const char* name;
    std::function<void(ClientFixture&)> arrange;
    QStringList extra;
    QString caption;
    QString textPart;
    bool halts;
};

class StartupStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(StartupStops, ShowsItsMessage)
{
    const StopCase& c = GetParam();
    ClientFixture client;
    c.arrange(client);
    ScriptedBoxes boxes;
    ExpectHalt halt;
    bool halted = false;
    try {
        client.start(c.extra);
    } catch (const HaltRequested& h) {
        halted = true;
        EXPECT_NE(h.exitCode, 0);
    }
    EXPECT_EQ(halted, c.halts);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, c.caption);
    EXPECT_TRUE(boxes.shown()[0].text.contains(c.textPart)) << boxes.shown()[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Client, StartupStops,
    ::testing::Values(
        StopCase{"MissingSettingsFile",
                 [](ClientFixture& c) { QFile::remove(c.settingsFile()); },
                 {}, "Initialization Error", "Cannot Access file :", true},
        StopCase{"MissingServerFolder",
                 [](ClientFixture&) {},
                 {"/P", "/nonexistent/kest/server"}, "Initialization Error", "Cannot Access directory :", true},
        StopCase{"ProgramWithAnotherName",
                 [](ClientFixture& c) { c.useLocalCopy("kest-client"); },
                 {}, "Invalid File Name", "must be named Kest to run.", true},
        StopCase{"MissingDatabaseFolder",
                 [](ClientFixture& c) { writeKey(c.settingsFile(), "Settings", "DatabasePath", "Gone"); },
                 {}, "Initialization Error", "Incorrect Database path for \"Quorvin_Kest_\"", true},
        StopCase{"MissingControlFolder",
                 [](ClientFixture& c) { writeKey(c.settingsFile(), "Settings", "NetFileDir", "NoSuchFolder"); },
                 {}, "Initialization Error", "Invalid network file path", true},
        StopCase{"MissingValueOfSwitch",
                 [](ClientFixture&) {},
                 {"/Halt"}, "Required Argument Missing", "Required argument missing", true},
        StopCase{"MissingTabProfileOnlyWarns",
                 [](ClientFixture& c) { QFile::remove(QDir(c.serverDir()).filePath("Default.qkp")); },
                 {}, "Initialization Error", "The default tab settings file does not exist:", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A client installed in its own folder starts the updater from the server
// when the server's client is newer, and ends; an equal version starts
// nothing; when the updater cannot start, setup is run.
TEST(StartupConfig, SelfUpdateStartsKestupOnlyForANewerServerClient)
{
    ClientFixture client;
    const QString install = client.useLocalCopy();
    ASSERT_TRUE(QFile::copy(ClientFixture::clientProgram(), QDir(client.serverDir()).filePath("Kest")));
    kest::FixedFileInfo serverVersion;
    QString flags;
    ReadFileVersion(ClientFixture::clientProgram(), serverVersion, flags);

    kest::setProgramVersionInfo(serverVersion);
    client.start();
    EXPECT_EQ(programState().InstallMode, 0) << "the same version: no update";

    kest::FixedFileInfo older = serverVersion;
    older.FileVersionLS = 0;
    older.FileVersionMS = serverVersion.FileVersionMS - 1;
    kest::setProgramVersionInfo(older);
    {
        kest::test::ProgramStartRecorder starts;
        ExpectHalt halt;
        try {
            client.start();
            ADD_FAILURE() << "the client went on past the update";
        } catch (const HaltRequested& h) {
            EXPECT_EQ(h.exitCode, 0);
        }
        ASSERT_EQ(starts.starts().size(), 1);
        EXPECT_EQ(starts.starts()[0].program, QDir(QFileInfo(client.serverDir()).absoluteFilePath()).filePath("Kestup"));
        // No Kest.ini in the install folder: the restarted client finds its
        // server only by the command line it was started with.
        EXPECT_FALSE(QFileInfo::exists(QDir(install).filePath("Kest.ini")));
        EXPECT_EQ(starts.starts()[0].arguments, QStringList({"/L", install, "/Args", "/P", client.serverDir()}));
        EXPECT_EQ(programState().InstallMode, 1);
    }
    {
        kest::test::ProgramStartRecorder failing(false);
        kest::test::ScriptedBoxes boxes;
        ExpectHalt halt;
        EXPECT_THROW(client.start(), HaltRequested);
        ASSERT_EQ(failing.starts().size(), 2);
        EXPECT_TRUE(failing.starts()[1].program.endsWith("/setup"));
    }
}

// The temporary folder is the user's own: made 0700, a loose mode
// tightened.
TEST(StartupConfig, PrivateTemporaryFolder)
{
    kest::test::TempFolder base;
    const QString expected = base.file(QStringLiteral("kest-%1").arg(::geteuid()));

    EXPECT_EQ(kest::shell::privateTempDir(base.path()), expected);
    EXPECT_EQ(modeOf(expected), 0700);

    ASSERT_EQ(::chmod(QFile::encodeName(expected).constData(), 0777), 0);
    EXPECT_EQ(kest::shell::privateTempDir(base.path()), expected);
    EXPECT_EQ(modeOf(expected), 0700);
}

// Whoever makes "kest-<uid>" first in a shared temporary folder (another
// user, or a link to a folder of theirs) neither gets what the client
// writes nor stops it from starting: the client uses a folder of its own
// beside it, the same one at every start.
TEST(StartupConfig, PrivateTemporaryFolderTakenByAnotherUser)
{
    const uid_t uid = ::geteuid();
    struct Case {
        const char* name;
        // Takes the name Path; false when this user cannot.
        std::function<bool(const QString& path, const QString& elsewhere)> take;
    };
    const Case cases[] = {
        {"a link to another user's folder", [](const QString& path, const QString& elsewhere) {
             return QFile::link(elsewhere, path);
         }},
        {"a file", [](const QString& path, const QString&) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly);
         }},
        // Only root can give a folder to another user; for root that user
        // is nobody.
        {"another user's folder", [uid](const QString& path, const QString&) {
             return uid == 0 && ::mkdir(QFile::encodeName(path).constData(), 0777) == 0
                 && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kest::test::TempFolder base;
        kest::test::TempFolder elsewhere;
        const QString taken = base.file(QStringLiteral("kest-%1").arg(uid));
        if (!c.take(taken, elsewhere.path())) {
            std::printf("skipped as this user: %s\n", c.name);
            continue;
        }
        const QString used = kest::shell::privateTempDir(base.path());
        EXPECT_NE(used, taken);
        EXPECT_EQ(QFileInfo(used).path(), base.path());
        EXPECT_TRUE(QFileInfo(used).fileName().startsWith(QFileInfo(taken).fileName() + u'-'))
            << used.toStdString();
        EXPECT_TRUE(QFileInfo(used).isDir() && !QFileInfo(used).isSymLink());
        EXPECT_EQ(QFileInfo(used).ownerId(), uid);
        EXPECT_EQ(modeOf(used), 0700);
        EXPECT_EQ(kest::shell::privateTempDir(base.path()), used) << "the next start uses it again";
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
        EXPECT_TRUE(QFileInfo(taken).exists() || QFileInfo(taken).isSymLink()) << "what others made is left";
    }
}

// Without a temporary folder named in TMPDIR the user's runtime folder
// holds it, where no other user can make a name; a runtime folder open to
// others is not one.
TEST(StartupConfig, PrivateTemporaryFolderInTheRuntimeFolder)
{
    struct Env {
        const char* name;
        QByteArray old;
        bool had;
        explicit Env(const char* n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
        ~Env()
        {
            if (had) {
                qputenv(name, old);
            } else {
                qunsetenv(name);
            }
        }
    };
    const Env tmpdir("TMPDIR");
    const Env runtime("XDG_RUNTIME_DIR");
    kest::test::TempFolder folder;
    qunsetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    const QString inRuntime = folder.file(QStringLiteral("kest-%1").arg(::geteuid()));
    for (const int mode : {0700, 0755}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(mode)), 0);
        const QString used = kest::shell::privateTempDir();
        EXPECT_EQ(used == inRuntime, mode == 0700) << used.toStdString();
    }
}

// The mail settings are read fresh: a value another program wrote after
// the document was first read is seen.
TEST(StartupConfig, MailAndTemplateSettings)
{
    kest::test::TempFolder folder;
    const QString file = folder.file("KestSys.ini");
    writeKey(file, "Mail", "MailType", "2");
    TIniMemo settings(file);
    MailInfoType mail;
    ReadMailInfo(settings, mail);
    EXPECT_EQ(mail.MailType, 2);
    EXPECT_EQ(mail.SMTPTimout, 120);
    writeKey(file, "Mail", "SMTPServer", "mail.example.org");
    ReadMailInfo(settings, mail);
    EXPECT_EQ(mail.SMTPServer, "mail.example.org");

    writeKey(file, "Templates", "MailImages", "0");
    TIniMemo fresh(file);
    TemplateInfoType templates;
    ReadTemplateInfo(fresh, templates);
    EXPECT_FALSE(templates.MailImages);
    EXPECT_EQ(templates.RTFTemplate, "Default.rtf");
}

} // namespace
