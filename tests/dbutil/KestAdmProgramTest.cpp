// The real KestAdm program: unattended runs end with an exit code and the
// run log instead of a box, and a second start hands over to the first.

#include "dbutil/SingleInstance.h"
#include "data/settings/IniMemo.h"
#include "platform/db/Driver.h"
#include "platform/db/Database.h"
#include "platform/db/LockFiles.h"
#include "data/tables/KestDB.h"
#include "tests/support/TestSeams.h"
#include "tests/dbutil/BrokenSite.h"
#include "tests/dbutil/DamagedTables.h"
#include "tests/dbutil/NewSite.h"
#include "tests/support/ChildProcess.h"
#include "tests/dbutil/SqlScratchDatabase.h"
#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using kest::test::TempFolder;

// The defaults describe a program that did not start. An exit code of -1 also stands for a crash,
// so neither can pass for the 0 or 1 that the tests expect.
struct AdmRun {
    bool ended = false;
    int exitCode = -1;
    QString errors;
};

// Keeps a started KestAdm inside the test's folder: no display is needed, and its configuration
// and runtime files stay away from the user's own. Two starts with the same folder share a runtime
// folder and so can find each other as instances; different folders make them behave like two
// desktops.
QProcessEnvironment admEnvironment(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QDir(folder).filePath("config"));
    const QString runtime = QDir(folder).filePath("runtime");
    QDir().mkpath(runtime);
    // Qt expects the runtime folder to be accessible to its owner alone, mode 0700, and complains
    // about other permissions.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    return env;
}

// Runs KestAdm to its end: a run that waited on a box would hang until the
// test's time is up, which fails it.
AdmRun runAdm(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(admEnvironment(folder));
    process.start(QStringLiteral(KEST_ADM_PROGRAM), arguments);
    AdmRun run;
    if (!process.waitForStarted(-1)) {
        ADD_FAILURE() << "KestAdm did not start";
        return run;
    }
    // Waits without a limit, and QProcess collects the output meanwhile, so a talkative program
    // cannot block on a full pipe.
    run.ended = process.waitForFinished(-1);
    // QProcess gives a meaningful exit code only after a normal exit; a crash is turned into -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A file that cannot be opened reads as empty text, so a missing log fails a check for a part of
// it instead of stopping the test.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(KestAdmProgram, UnattendedRunsEndWithTheirOutcome)
{
    struct Case {
        const char* name;
        QStringList extra;   // after "/P <server> /A"
        int exitCode;
        QString logPart;     // in Database.log; empty: no run logged
        std::function<void(const QString& server)> prepare = {};
    };
    // The repair case damages the Status table through prepare, before the program starts; the
    // other cases run on the server as it was made.
    const QList<Case> cases = {
        {"backup completes", {"/B", "@backup"}, 0, "Backup Completed"},
        {"empty backup folder", {"/B", ""}, 1, "Destination must be supplied."},
        {"backup into the data folder", {"/B", "@server/Database/Back"}, 1, "Backup Failed"},
        {"compact completes", {"/C"}, 0, "Compact/Repair Completed"},
        {"repair completes", {"/R"}, 0, "Repair Completed"},
        {"repair of a table that lost a page", {"/R"}, 1, "Repair Failed",
         [](const QString& server) { ASSERT_TRUE(kest::test::overwriteDataPage(server + "/Database/kestdata.sqlite", "Status")); }},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const QString server = makeServer(folder.file("server"));
        // An empty std::function tests as false, so cases without a preparation go straight to the
        // run.
        if (c.prepare) {
            c.prepare(server);
        }
        QStringList args{"/P", server, "/A"};
        // Copied, not referenced, because the placeholder is replaced in place. With the test
        // folder /tmp/x, "@backup" becomes /tmp/x/backup, and "@server/Database/Back" becomes
        // /tmp/x/server/Database/Back, which lies inside the data folder of the server made above.
        for (QString a : c.extra) {
            a.replace("@", folder.path() + "/");
            args.append(a);
        }
        const AdmRun run = runAdm(folder.path(), args);
        ASSERT_TRUE(run.ended) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << run.errors.toStdString();
        // Nothing waited on a box: a box would have shown on standard error.
        for (const char* caption : {"Backup", "Compact", "Repair", "Table"}) {
            EXPECT_FALSE(run.errors.contains(caption)) << c.name << run.errors.toStdString();
        }
        const QString log = readAll(QDir(server).filePath("Database.log"));
        EXPECT_TRUE(log.contains(c.logPart)) << c.name << log.toStdString();
    }
}

TEST(KestAdmProgram, UnattendedActionWithAFailingDependencyEndsAsFailed)
{
    // Turns the site into one that uses PostgreSQL at a loopback address. A closed port there
    // refuses the connection at once, so the case does not sit through a network timeout.
    const auto pointAtClosedServer = [](const QString& server) {
        TIniMemo ini(QDir(server).filePath("KestSys.ini"));
        ini.WriteString("Settings", "Driver", "POSTGRESQL");
        // Nothing listens on port 1.
        ini.WriteString("POSTGRESQL", "ServerName", "127.0.0.1:1");
        ini.WriteString("POSTGRESQL", "DatabaseName", "kest");
        ini.WriteString("POSTGRESQL", "UserName", "kest");
    };
    struct Case {
        const char* name;
        QStringList extra; // after "/P <server> /A"
        std::function<void(const QString& server)> prepare;
        QStringList logParts; // all in Database.log
    };
    // Each case is expected to end with exit code 1, so the table holds no code. What differs is
    // the cause that must appear in the log, together with the failed status or the connection it
    // belongs to.
    const QList<Case> cases = {
        {"backup, settings not writable",
         {"/B", "@backup"},
         kest::test::blockSettingsWrites,
         {"Cannot write the settings file", "Backup Failed"}},
        {"compact, settings not writable",
         {"/C"},
         kest::test::blockSettingsWrites,
         {"Cannot write the settings file", "Compact/Repair Failed"}},
        {"backup, data folder missing", {"/B", "@backup"}, kest::test::removeDataFolder, {"No tables found in: \r\n"}},
        {"compact, data folder missing", {"/C"}, kest::test::removeDataFolder, {"No tables found in: \r\n"}},
        {"upload, data folder missing",
         {"/T", "4"},
         kest::test::removeDataFolder,
         {"No tables found in: \r\n", "(database KestAdmUploadSource)"}},
        {"upload, PostgreSQL stopped",
         {"/T", "4"},
         pointAtClosedServer,
         {"127.0.0.1", "The SQL database is not connected."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString server = makeServer(folder.file("server"));
        c.prepare(server);
        QStringList args{"/P", server, "/A"};
        for (QString a : c.extra) {
            a.replace("@", folder.path() + "/");
            args.append(a);
        }
        const AdmRun run = runAdm(folder.path(), args);
        ASSERT_TRUE(run.ended);
        // Ended on its own with failure: not aborted, not waiting on a box.
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        const QString log = readAll(QDir(server).filePath("Database.log"));
        for (const QString& part : c.logParts) {
            EXPECT_TRUE(log.contains(part)) << part.toStdString() << "\n" << log.toStdString();
        }
        // Searched for in the whole log, so that no step of the run, whichever it was, may report
        // success after the failure.
        EXPECT_FALSE(log.contains("Completed")) << log.toStdString();
        // Opened afresh after the program has ended, to read what it left on disk. The dates of
        // the last backup and compaction and the SQLLoaded mark stand for success, so a failed run
        // must not set them.
        TIniMemo ini(QDir(server).filePath("KestSys.ini"));
        EXPECT_TRUE(ini.ReadString("Database Admin", "LastBackup").isEmpty());
        EXPECT_TRUE(ini.ReadString("Database Admin", "LastCompact").isEmpty());
        EXPECT_EQ(ini.ReadInteger("Settings", "SQLLoaded", 0), 0);
    }
}

TEST(KestAdmProgram, UnattendedCompactWithAnotherClientIsRefusedAndEnds)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    QProcess client;
    kest::test::startChild(client, "holdWorkRequests", {server + "/Database"});
    ASSERT_TRUE(client.waitForReadyRead(-1)) << client.readAllStandardError().toStdString();
    // The client still has the table open during this whole run, since its input is closed only
    // afterwards.
    const AdmRun run = runAdm(folder.path(), {"/P", server, "/A", "/C"});
    // The end of input releases the child from its wait for a line, and it ends by itself.
    client.closeWriteChannel();
    client.waitForFinished();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 1);
    // "Cannot Compact" begins the caption of the box that an attended run shows for this refusal;
    // unattended, the reason goes to the log alone.
    EXPECT_FALSE(run.errors.contains("Cannot Compact")) << run.errors.toStdString();
    const QString log = readAll(QDir(server).filePath("Database.log"));
    EXPECT_TRUE(log.contains("1 users are active.")) << log.toStdString();
    EXPECT_FALSE(log.contains("Compact/Repair Completed"));
}

// Two utilities of two desktops (runtime folders) compact one database:
// the first holds it for its whole run, and the second is refused with
// the first among the users, instead of finding every table in use and
// calling it damaged. The first is kept in its run deterministically: its
// run log is a pipe nobody reads until it holds the database and is stopped.
TEST(KestAdmProgram, ASecondUtilityOnAnotherDesktopIsRefusedWhileTheFirstRuns)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    const QString data = QDir(server).filePath("Database");
    const QString logPipe = QDir(server).filePath("Database.log");
    // Made before the first start, so that KestAdm finds a pipe where its log should be. Opening a
    // pipe for writing blocks until someone opens it for reading, and that holds the first run in
    // place without any timing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(logPipe).constData(), 0600), 0);

    QProcess first;
    // Each run gets a runtime folder of its own, "first" and "second". With a shared one the
    // second start would be stopped by the check for another instance and would not get as far as
    // the users of the database.
    first.setProcessEnvironment(admEnvironment(folder.file("first")));
    first.start(QStringLiteral(KEST_ADM_PROGRAM), {"/P", server, "/A", "/C"});
    ASSERT_TRUE(first.waitForStarted(kest::test::kPatientMs));
    const qint64 firstPid = first.processId();
    // It opens its run log (and waits there for a reader) only once it holds the database.
    const auto firstHolds = [&] {
        // Asks the lock files from this process and looks for the first run by its process id, so
        // that another holder is not mistaken for it.
        const QList<kest::db::LockHolder> users = kest::db::databaseUsers(data);
        return std::any_of(users.cbegin(), users.cend(), [&](const kest::db::LockHolder& u) { return u.pid == firstPid; });
    };
    // Also ends when the program dies early; the assertion after the loop tells the two apart.
    while (first.state() == QProcess::Running && !firstHolds()) {
        QThread::msleep(10);
    }
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    // Stopped before the pipe gets a reader. Otherwise opening the reading end would let the first
    // run go on, and it might finish before the second has looked.
    ASSERT_EQ(::kill(pid_t(firstPid), SIGSTOP), 0);
    // The signal takes effect some time after kill returns, so the state is read from the system.
    // In /proc the state letter follows the program name in brackets, as in "4711 (KestAdm) T
    // 4700", where T means stopped.
    const auto stopped = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(firstPid));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T ");
    };
    while (!stopped()) {
        QThread::msleep(10);
    }
    // With O_NONBLOCK the reading end opens at once, even if no writer is there yet. From now on
    // the second run can open the same log without blocking.
    const int reader = ::open(QFile::encodeName(logPipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QByteArray log;
    // Takes whatever is in the pipe and returns: read gives -1 when the pipe is empty and 0 when
    // no writer has it open, and both end the loop.
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
            log.append(buffer, n);
        }
    };

    // Runs to its end while the first is stopped but still holds the database. Both write to the
    // same pipe, so their lines come together in one log.
    const AdmRun second = runAdm(folder.file("second"), {"/P", server, "/A", "/C"});
    // Emptied before the first run goes on, to leave it the whole pipe. Nobody reads while the
    // test waits for its end, so what it writes until then has to fit into the pipe's buffer.
    drain();
    ::kill(pid_t(firstPid), SIGCONT);
    ASSERT_TRUE(first.waitForFinished(-1));
    drain();
    ::close(reader);

    // Checked only after the first run has been continued and has ended, so a failure from here on
    // leaves no stopped process behind.
    ASSERT_TRUE(second.ended);
    EXPECT_EQ(second.exitCode, 1) << second.errors.toStdString();
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_TRUE(log.contains("1 users are active.")) << log.toStdString();
    // Exactly once: the first run completed, and the second, which shares this log, did not.
    EXPECT_EQ(log.count("Compact/Repair Completed"), 1) << log.toStdString();
    EXPECT_FALSE(log.contains("damaged")) << log.toStdString();
    EXPECT_FALSE(log.contains("Compact/Repair Failed")) << log.toStdString();
}

TEST(KestAdmProgram, UnattendedMissingValueEndsTheStartWithoutWaiting)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    // /B stands last, with no folder after it, so the start ends on its arguments before any
    // backup begins.
    const AdmRun run = runAdm(folder.path(), {"/P", server, "/A", "/B"});
    ASSERT_TRUE(run.ended);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("Required Argument Missing: /B")) << run.errors.toStdString();
}

TEST(KestAdmProgram, SecondStartOnTheSameSiteHandsOverOrRefusesAndOtherSitesRun)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    const QString other = makeServer(folder.file("other"));
    // Used for the first utility, while runAdm builds the same settings from the same folder. All
    // the starts therefore share one runtime folder, where the instance locks are.
    const QProcessEnvironment env = admEnvironment(folder.path());
    // The first utility: a real one left open on the server directory.
    QProcess first;
    first.setProcessEnvironment(env);
    // Started without /A and without an action, so it stays open until it is killed below.
    first.start(QStringLiteral(KEST_ADM_PROGRAM), {"/P", server});
    ASSERT_TRUE(first.waitForStarted(kest::test::kPatientMs));
    // It holds the site once its lock file is there.
    const QDir runtime(env.value("XDG_RUNTIME_DIR"));
    // Without this wait an unattended backup could claim the site before the first utility does,
    // and the roles would be swapped.
    QTRY_VERIFY_WITH_TIMEOUT(!runtime.entryList({"KestAdm*.lock"}, QDir::Files | QDir::Hidden).isEmpty(), kest::test::kPatientMs);

    struct Case {
        const char* name;
        QString site;
        int exitCode;
        QString errorPart;   // on standard error
        QString logPart;     // in the site's Database.log
    };
    const QList<Case> cases = {
        {"unattended backup on the same site", server, 1,
         "Another database utility is running on the server directory " + server,
         "this unattended run did nothing."},
        {"unattended backup on another site", other, 0, "", "Backup Completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each site gets its own destination, named after its directory: backup-server and
        // backup-other.
        const AdmRun run = runAdm(folder.path(), {"/P", c.site, "/A", "/B", folder.file("backup-" + QFileInfo(c.site).fileName())});
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.errorPart)) << run.errors.toStdString();
        const QString log = readAll(QDir(c.site).filePath("Database.log"));
        EXPECT_TRUE(log.contains(c.logPart)) << log.toStdString();
        // Applies to the refused case only: its log names the refusal but must not show that a
        // backup was begun. The case that succeeds may contain the text.
        EXPECT_FALSE(log.contains("Starting Backup") && c.exitCode != 0) << log.toStdString();
    }
    // The first utility must have survived both other starts.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

TEST(KestAdmProgram, InteractiveSecondStartHandsOverToTheFirst)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    const QProcessEnvironment env = admEnvironment(folder.path());
    // This test process plays the first utility, in the same runtime folder.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // TSingleInstance runs in this process, so the variable has to change here and not just in the
    // environment handed to the child. It is put back after the block, when the instance is gone.
    qputenv("XDG_RUNTIME_DIR", env.value("XDG_RUNTIME_DIR").toLocal8Bit());
    {
        TSingleInstance first(server);
        int activations = 0;
        // Set before the claim, so that no request can arrive while there is no handler for it.
        first.onActivate = [&] { ++activations; };
        ASSERT_TRUE(first.claim());
        // The same directory by another name is the same site.
        QFile::link(server, folder.file("link"));
        QProcess second;
        second.setProcessEnvironment(env);
        // No /A here: an interactive start hands over to the running utility, where an unattended
        // one is refused.
        second.start(QStringLiteral(KEST_ADM_PROGRAM), {"/P", folder.file("link"), "/T", "2"});
        ASSERT_TRUE(second.waitForStarted(kest::test::kPatientMs));
        // This process has to handle events to answer the second start. Waiting for the child to
        // finish instead would leave its request unanswered. The loop has no limit of its own.
        while (activations == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_EQ(activations, 1);
        // Already ended while the events above were handled, or ends now.
        ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(-1));
        // Handing over counts as success for the second start.
        EXPECT_EQ(second.exitCode(), 0);
        // The second start ran nothing: no run log.
        EXPECT_FALSE(QFile::exists(QDir(server).filePath("Database.log")));
    }
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST(KestAdmProgram, UnattendedUploadEndsWithItsOutcome)
{
    // A database on a real SQL server, used by the case that completes. Where no such server is
    // available the whole test is skipped.
    SqlScratchDatabase scratch;
    SKIP_WITHOUT_SQL_SERVER(scratch);
    // Another program's tables: nobody is there to say they may go.
    SqlScratchDatabase held;
    // One foreign table is enough to make the upload refuse; the message expected below counts it
    // as "1 table(s)".
    kest::db::run(held.open(QStringLiteral("Held"))->connection(), QStringLiteral("CREATE TABLE invoices (id int)"));
    // The field loaded is the value of SQLLoaded expected after the run: 1 for the completed
    // upload, 0 for both refusals.
    const struct {
        const char* name;
        QString database;
        int exitCode;
        QStringList logParts;
        int loaded;
    } cases[] = {
        {"upload completes", scratch.name(), 0, {"Upload Completed"}, 1},
        {"no such SQL database", "kest_no_such_database", 1,
         {"The SQL database is not connected.",
          QStringLiteral("The database \"kest_no_such_database\" does not exist on the server %1.").arg(SqlScratchDatabase::serverName())},
         0},
        {"a database holding other tables", held.name(), 1,
         {QStringLiteral("The SQL database \"%1\" already holds 1 table(s), and no upload has completed into it.").arg(held.name())},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString server = makeServer(folder.file("server"));
        // An attachment kept as a link (type 1) and one with contents.
        {
            // The rows go in through a connection that is closed again before KestAdm starts, so
            // that this process does not have the database open during the upload.
            TDatabase site;
            site.SetDatabaseName(QStringLiteral("UploadSite"));
            site.SetDirectory(QDir(server).filePath("Database"));
            site.Open();
            // Attachment 1 has type 1 and holds "link target", attachment 2 has type 0 and holds
            // "contents". Both contents are bound as bytes, and the check by psql below relies on
            // these types and lengths.
            kest::db::run(site.connection(),
                          QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (1, 1, 'a.txt', 1, ?), (1, 2, 'b.txt', 0, ?)")
                              .arg(tblLogAtt, fldLogAtt_ID, fld_Attach_ID, fld_Name, fld_Type, fld_Object),
                          {QByteArray("link target"), QByteArray("contents")});
            site.Close();
        }
        {
            // In a block of its own, so that this settings object is gone before the program opens
            // the same file.
            TIniMemo ini(QDir(server).filePath("KestSys.ini"));
            ini.WriteString("Settings", "Driver", "POSTGRESQL");
            ini.WriteString("POSTGRESQL", "ServerName", SqlScratchDatabase::serverName());
            ini.WriteString("POSTGRESQL", "DatabaseName", c.database);
            ini.WriteString("POSTGRESQL", "UserName", SqlScratchDatabase::param("user"));
            ini.WriteString("POSTGRESQL", "HostName", "scheduler");
            for (const auto& [key, value] : kest::test::patientLinkSettings()) {
                ini.WriteString("POSTGRESQL", key, value);
            }
        }
        const AdmRun run = runAdm(folder.path(), {"/P", server, "/A", "/T", "4"});
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains("Upload")) << run.errors.toStdString();
        const QString log = readAll(QDir(server).filePath("Database.log"));
        for (const QString& part : c.logParts) {
            EXPECT_TRUE(log.contains(part)) << log.toStdString();
        }
        // Read from a fresh object, as the program has changed the file since it was written
        // above.
        EXPECT_EQ(TIniMemo(QDir(server).filePath("KestSys.ini")).ReadInteger("Settings", "SQLLoaded", 0), c.loaded);
        if (c.loaded == 1) {
            // Read back by the server's own client: the link arrived without
            // contents, the other attachment whole.
            QProcess psql;
            // With -A and -t psql prints bare rows without headings or padding. A missing value
            // has no length, so coalesce turns it into 0 and the row still appears.
            psql.start(QStringLiteral("psql"),
                       {QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                            .arg(SqlScratchDatabase::param("host"), SqlScratchDatabase::param("port"),
                                 SqlScratchDatabase::param("user"), c.database),
                        QStringLiteral("-At"), QStringLiteral("-c"),
                        QStringLiteral("SELECT %1 || '|' || coalesce(length(%2), 0) FROM %3 ORDER BY %1")
                            .arg(fld_Attach_ID, fld_Object, tblLogAtt)});
            ASSERT_TRUE(psql.waitForFinished(kest::test::kPatientMs));
            // The link's 11 bytes were left out, which gives "1|0"; "contents" has 8 bytes, which
            // gives "2|8". The output ends with a line break, and skipping empty parts drops the
            // piece after it.
            EXPECT_EQ(QString::fromUtf8(psql.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                      (QStringList{"1|0", "2|8"}))
                << psql.readAllStandardError().toStdString();
        }
    }
}

namespace {
// A small file system of its own, filled to the last block when asked.
// Mounting needs the right to (root in CI); without it the test is skipped.
class SmallDisk {
public:
    // The folder must exist before anything can be mounted on it. A failed mount is only recorded,
    // and the caller has to ask mounted() before it fills the disk: without the mount, fill would
    // write to the file system underneath until that is full.
    explicit SmallDisk(const QString& dir) : dir_(dir)
    {
        QDir().mkpath(dir);
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=2m") == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH takes the mount away even if something still has a file open on it, so the
        // folder can be removed afterwards.
        if (mounted_) {
            ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }
    void fill() const
    {
        // Unbuffered, so that each block goes to the file system at once and a failed write shows
        // in its return value. The loop ends at the first short or failed write, and the file
        // stays, keeping the space taken.
        QFile filler(QDir(dir_).filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) {
        }
    }

private:
    QString dir_;
    bool mounted_ = false;
};
} // namespace

TEST(KestAdmProgram, UnattendedRunOnAFullDiskNamesTheCause)
{
    TempFolder folder;
    // Declared after folder and therefore destroyed before it: the small disk is unmounted first,
    // and only then is the folder beneath it cleaned up.
    SmallDisk disk(folder.file("disk"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a small file system here";
    }
    // The server directory is made while there is still room; filling the disk first would make
    // this step fail instead of the run.
    const QString server = makeServer(folder.file("disk/server"));
    disk.fill();
    // The destination lies outside the small disk, so the lack of space affects the server
    // directory and its log, not the copy.
    const AdmRun run = runAdm(folder.path(), {"/P", server, "/A", "/B", folder.file("backup")});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 1);
    // The run log has no room: standard error says what stopped the run.
    EXPECT_TRUE(readAll(QDir(server).filePath("Database.log")).isEmpty());
    EXPECT_TRUE(run.errors.contains("Cannot open the database in:  " + server + "/Database")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("No space left on device")) << run.errors.toStdString();
    // A database that cannot be opened must not be reported as one without tables, which would
    // hide the full disk.
    EXPECT_FALSE(run.errors.contains("No tables found")) << run.errors.toStdString();
}

// A backup killed in its copy, or in a write of the settings, leaves its
// temporary file; the next run removes what no live writer holds locked
// and leaves everything else.
TEST(KestAdmProgram, BackupRemovesTheTemporaryCopiesOfKilledRuns)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    // The backup goes to the folder "backup" and puts its copy into "Database" below it, so the
    // leftovers are laid out there before the run.
    const QString copies = folder.file("backup/Database");
    QDir().mkpath(copies);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The form that may be removed: a dot, the name of the file being written, a random part of
    // varying length, and .tmp at the end. It applies in the backup folder and, for the settings
    // file, in the server directory.
    const QStringList abandoned = {copies + "/.kestdata.sqlite.k3x9a1.tmp", copies + "/.kestdata.sqlite.2bq7mz0.tmp",
                                   server + "/.KestSys.ini.r5t8w2.tmp"};
    const QString live = copies + "/.kestdata.sqlite.live42.tmp";
    // Each of these misses the form by one thing: no random part, no dot in front, something after
    // .tmp, or the name of a file that is neither the database nor the settings.
    const QStringList others = {copies + "/.kestdata.sqlite.tmp", copies + "/kestdata.sqlite.k3x9a1.tmp",
                                copies + "/.kestdata.sqlite.k3x9a1.tmp-keep", server + "/.Default.qkp.r5t8w2.tmp"};
    for (const QString& path : abandoned + others) {
        write(path, QByteArray(8192, 'a'));
    }
    // Same form of name as the abandoned copies, so only the lock taken below can save it. The
    // helper closes its file before the writer opens it again, and ReadWrite keeps the contents.
    write(live, QByteArray(8192, 'l'));
    // The live copy's writer: its lock is held as long as the file is open.
    QFile writer(live);
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    // The lock belongs to this open file, so it holds through the whole run and KestAdm meets it
    // from another process. LOCK_NB makes a conflict fail here rather than wait.
    ASSERT_EQ(::flock(writer.handle(), LOCK_EX | LOCK_NB), 0);

    const AdmRun run = runAdm(folder.path(), {"/P", server, "/A", "/B", folder.file("backup")});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const QString& path : abandoned) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }
    // The near misses and the locked copy must all still be there, although the run had removed
    // its own kind of leftovers beside them.
    for (const QString& path : others + QStringList{live}) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    // Cleaning up must not replace the real work: the new copy is there and not empty.
    EXPECT_TRUE(QFileInfo(copies + "/kestdata.sqlite").size() > 0);
}
