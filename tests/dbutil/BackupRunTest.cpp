// The backup run on a real server directory: day folders, refused
// destinations, a copy equal to the source, an aborted run that keeps
// LastBackup, and a copy that fails mid-way and keeps the last good backup.

#include "dbutil/BackupRun.h"
#include "data/settings/IniMemo.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/sys/DateSerial.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"
#include "tests/dbutil/NewSite.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
using kest::test::TempFolder;

// Every row of every table, as text, by table.
QMap<QString, QStringList> contents(const QString& directory)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Look"));
    db.SetDirectory(directory);
    db.Open();
    QStringList tables;
    db.GetTableNames(tables);
    // Keyed by table name in lower case, so two databases compare equal whatever the case or order
    // in which they list their tables.
    QMap<QString, QStringList> result;
    for (const QString& table : tables) {
        // There is no ORDER BY, so the comparison also holds the copy to the source's row order.
        auto s = db.connection().prepare(QStringLiteral("SELECT * FROM ") + table);
        QStringList rows;
        while (s->step()) {
            QStringList values;
            for (int c = 0; c < s->columnCount(); ++c) {
                values.append(s->text(c));
            }
            rows.append(values.join(u'|'));
        }
        // Ends the read on this table before the next one starts and before the database is
        // closed.
        s->reset();
        result.insert(table.toLower(), rows);
    }
    db.Close();
    return result;
}

// Members are initialised in the order they are declared, and later ones use earlier ones: server
// needs folder, while data and settings need server. Keep that order when adding a member.
struct BackupSite {
    TempFolder folder;
    QString server = makeServer(folder.file("server"));
    QString data = QDir(server).filePath("Database");
    QString backup = folder.file("backup");
    TIniMemo settings{QDir(server).filePath("KestSys.ini")};

    TRunOutcome backUp(TAdmRun& run, std::function<bool(int)> progress = {})
    {
        TBackupRun backupRun(run);
        // Pairs the folder to copy with the name it gets below the backup folder, which is why the
        // tests look for the copy in backup/Database.
        backupRun.sources = {{data, QStringLiteral("Database")}};
        // Read at the time of the call, so a test may point backup elsewhere before calling
        // backUp.
        backupRun.backupFolder = backup;
        backupRun.settings = &settings;
        backupRun.progress = std::move(progress);
        return backupRun.DoBackup();
    }
    QString lastBackup()
    {
        // Opens the settings anew, so the value comes from the file and not from the memo the run
        // wrote through.
        TIniMemo fresh(QDir(server).filePath("KestSys.ini"));
        return fresh.ReadString("Database Admin", "LastBackup", QString());
    }
};
} // namespace

TEST(BackupRun, DayFoldersCountFromSunday)
{
    const QDate wednesday(2026, 12, 16);
    const QDate monday(2026, 12, 14);
    EXPECT_EQ(TBackupRun::DayFolderSuffix(wednesday), "/Day4");
    EXPECT_EQ(TBackupRun::DayFolderSuffix(QDate(2026, 12, 13)), "/Day1");
    EXPECT_EQ(TBackupRun::DayFolderSuffix(QDate(2026, 12, 19)), "/Day7");
    struct Case {
        QString typed;
        bool daily;
        QString folder;
    };
    // Only a day part at the end counts: /mnt/back/Day6/ loses it, while Days inside
    // /mnt/Days/back stays. An empty folder stays empty even with daily on, so no backup can land
    // in a bare /Day2.
    const QList<Case> cases = {
        {"/mnt/back/Day6", true, "/mnt/back/Day2"},
        {"/mnt/back/Day6/", false, "/mnt/back"},
        {"/mnt/back/", true, "/mnt/back/Day2"},
        {"/mnt/Days/back", false, "/mnt/Days/back"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TBackupRun::SetBackupDir(c.typed, c.daily, monday), c.folder) << c.typed.toStdString();
    }
}

TEST(BackupRun, DestinationInsideTheDataFolderIsRefused)
{
    TempFolder folder;
    const QString data = folder.file("server/Database");
    QDir().mkpath(data);
    // A link to the data folder, to reach the same place under another name.
    QFile::link(data, folder.file("alias"));
    const QStringList dirs{data};
    // The result is the reason for refusing, and empty means accepted. The paths with ".." and
    // through the link must be resolved before comparing. DatabaseBackup merely begins with the
    // same letters, so a plain prefix comparison would refuse it wrongly.
    EXPECT_FALSE(TBackupRun::refusedDestination(data, dirs).isEmpty());
    EXPECT_FALSE(TBackupRun::refusedDestination(data + "/../Database/Back/Day1", dirs).isEmpty());
    EXPECT_FALSE(TBackupRun::refusedDestination(folder.file("alias/new"), dirs).isEmpty());
    EXPECT_TRUE(TBackupRun::refusedDestination(folder.file("server/DatabaseBackup"), dirs).isEmpty());
    EXPECT_TRUE(TBackupRun::refusedDestination(folder.file("server/Backup"), dirs).isEmpty());
}

TEST(BackupRun, CopyEqualsTheSourceAndLastBackupIsWritten)
{
    // 22:30 is 22.5 / 24 = 0.9375 of a day, so the stored serial has decimals and the check for
    // "." below has something to find.
    kest::test::FakeClock clock(QDateTime(QDate(2026, 12, 16), QTime(22, 30)));
    BackupSite site;
    TAdmRun run;
    run.setUnattended(true);
    EXPECT_EQ(site.backUp(run), TRunOutcome::Completed);
    const auto source = site.data;
    const auto copy = QDir(site.backup).filePath("Database");
    // The copy and nothing else: no session or lock files of the run
    // (looked at before the copy is read here, which leaves some).
    EXPECT_EQ(QDir(copy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"kestdata.sqlite"});
    const QMap<QString, QStringList> expected = contents(source);
    // Without this, two empty results would compare equal and prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(contents(copy), expected);
    // Written with ".", read back as the run's moment.
    const QString last = site.lastBackup();
    EXPECT_TRUE(last.contains(u'.')) << last.toStdString();
    EXPECT_EQ(kest::dateTimeFromSerial(last.toDouble()), clock.now());
    TIniMemo fresh(QDir(site.server).filePath("KestSys.ini"));
    EXPECT_EQ(fresh.ReadString("Database Admin", "BackupPath", QString()), site.backup);
}

TEST(BackupRun, AbortedRunKeepsLastBackupAndWritesTheOptions)
{
    BackupSite site;
    // A known earlier value, so that an unchanged LastBackup can be told from one never written.
    site.settings.WriteString("Database Admin", "LastBackup", "46000.5");
    TAdmRun run;
    run.setUnattended(true);
    run.setHaltOnError(true);
    // Cancels at the first progress report. The click turns cancelEnabled off, so the callback
    // returns false, which tells the copy to stop.
    const TRunOutcome outcome = site.backUp(run, [&](int) {
        run.CancelButtonClick();
        return run.cancelEnabled();
    });
    EXPECT_EQ(outcome, TRunOutcome::Aborted);
    EXPECT_EQ(site.lastBackup(), "46000.5");
    TIniMemo fresh(QDir(site.server).filePath("KestSys.ini"));
    // The options are saved even though the run was aborted; LastBackup alone marks a completed
    // one.
    EXPECT_TRUE(fresh.ReadBool("Database Admin", "HaltOnError", false));
    EXPECT_FALSE(QFile::exists(QDir(site.backup).filePath("Database/kestdata.sqlite")));
}

TEST(BackupRun, BackupIntoTheDataFolderFails)
{
    BackupSite site;
    site.backup = QDir(site.data).filePath("Back");
    TAdmRun run;
    run.setUnattended(true);
    EXPECT_EQ(site.backUp(run), TRunOutcome::Failed);
    // The refusal comes before any folder is created, so nothing is left inside the data folder.
    EXPECT_FALSE(QDir(site.backup).exists());
    EXPECT_TRUE(site.lastBackup().isEmpty());
}

// A second backup in a process that cannot write a file past Bytes.
KEST_TEST_CHILD(backupWithLimit)
{
    // The limit holds for the whole process, hence the child: set in the test program, it would
    // also hit the tests that follow. The arguments are the server folder, the backup folder and
    // the limit in bytes.
    kest::test::limitFileSize(args[2].toLongLong());
    TIniMemo settings(QDir(args[0]).filePath("KestSys.ini"));
    TAdmRun run;
    run.setUnattended(true);
    run.runLog().setPath(QDir(args[0]).filePath("Database.log"));
    TBackupRun backup(run);
    backup.sources = {{QDir(args[0]).filePath("Database"), QStringLiteral("Database")}};
    backup.backupFolder = args[1];
    backup.settings = &settings;
    // Returns 3 for a run that ended without completing, so the parent can tell it from a child
    // that failed in some other way.
    return backup.DoBackup() == TRunOutcome::Completed ? 0 : 3;
}

TEST(BackupRun, FailureMidWayKeepsTheLastGoodBackup)
{
    BackupSite site;
    TAdmRun run;
    run.setUnattended(true);
    ASSERT_EQ(site.backUp(run), TRunOutcome::Completed);
    const QString copyFile = QDir(site.backup).filePath("Database/kestdata.sqlite");
    QFile good(copyFile);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray before = good.readAll();
    good.close();
    const QString last = site.lastBackup();

    // Half the size of the good copy makes the new one break off part way: a file of 40960 bytes
    // gives a limit of 20480. The limit applies per file, so the short log can still record the
    // failure.
    const auto result = kest::test::runChild("backupWithLimit", {site.server, site.backup, QString::number(before.size() / 2)});
    EXPECT_EQ(result.exitCode, 3) << result.output.toStdString() << result.errors.toStdString();
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // Compared byte by byte: the good file must not be touched until a new copy is complete.
    EXPECT_EQ(good.readAll(), before);
    EXPECT_EQ(site.lastBackup(), last);
    QFile log(QDir(site.server).filePath("Database.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Backup Failed"));
    // No temporary copy is left beside the good one.
    EXPECT_EQ(QDir(QDir(site.backup).filePath("Database")).entryList(QDir::Files), QStringList{"kestdata.sqlite"});
}
