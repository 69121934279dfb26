// The compact/repair run on a new server directory: who keeps it from
// starting, what it compacts, and when it counts as done.

#include "dbutil/CompactRun.h"
#include "dbutil/TabFixForm.h"
#include "data/settings/IniMemo.h"
#include "platform/db/Database.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Table.h"
#include "tests/dbutil/DamagedTables.h"
#include "tests/dbutil/NewSite.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

using namespace kest::test;

// Another program with the work-request table open, until its input ends.
KEST_TEST_CHILD(holdWorkRequests)
{
    // Both objects name the database "Held", which ties the table to the connection opened here.
    // The caller passes the data folder itself, not the server directory above it.
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Held"));
    db.SetDirectory(args.at(0));
    db.Open();
    TTable log;
    log.SetDatabaseName(QStringLiteral("Held"));
    log.SetTableName(QStringLiteral("Log"));
    log.Open();
    // Printed only after the table is open, so a parent that has read this line knows that the
    // database is in use. std::endl flushes; without it the text could sit in the pipe's buffer
    // while the parent waits.
    std::cout << "ready" << std::endl;
    std::string line;
    // Blocks until a line or the end of input arrives. A parent can end the child gently by
    // closing its write channel, or kill it here with the table still open.
    std::getline(std::cin, line);
    return 0;
}

namespace {

// A new server directory with a compact/repair run on it.
struct CompactSite {
    CompactSite() : server_(makeServer(folder_.file("server"))), fix_(run_), pack_(run_, fix_)
    {
        // Unattended by default, so that a test needs no scripted answers. The refusal test turns
        // this off to see the box.
        run_.setUnattended(true);
        run_.runLog().setPath(QDir(server_).filePath("Database.log"));
        pack_.directories = {dataDir()};
        pack_.settings = &settings_;
        // A table with free pages for a compaction to give back.
        EXPECT_TRUE(rawExec(dataFile(), {"CREATE TABLE Scrap (A INTEGER, B TEXT)",
                                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                         "INSERT INTO Scrap SELECT i, printf('%0200d', i) FROM n",
                                         "DELETE FROM Scrap WHERE A > 100"}));
        // Listed only now, so that Scrap is among the tables of the run; the lost-page case
        // depends on that.
        pack_.tables = TCompactRun::listTables(dataDir(), QString());
        // A known old value: a test sees that a run wrote a new one when this text has changed.
        settings_.WriteString("Database Admin", "LastCompact", "46000.5");
    }
    QString dataDir() const { return QDir(server_).filePath("Database"); }
    QString dataFile() const { return QDir(dataDir()).filePath("kestdata.sqlite"); }
    QString log()
    {
        QFile f(run_.runLog().path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Scrap is filled with 3000 rows of 200 characters, about 600 KB, and keeps 100 of them, so
    // most of its pages end up on SQLite's free list. A failed query also gives 0 here, because
    // rawValue returns an empty text, so the tests check for a count above 0 before they expect 0.
    qint64 freePages() const { return rawValue(dataFile(), "PRAGMA freelist_count").toLongLong(); }
    QString lastCompact() { return settings_.ReadString("Database Admin", "LastCompact"); }

    // Members are built in this order, and the order matters: server_ is made inside folder_,
    // settings_ takes its path from server_, and pack_ is given run_ and fix_.
    TempFolder folder_;
    QString server_;
    TIniMemo settings_{QDir(server_).filePath("KestSys.ini")};
    TAdmRun run_;
    TTabFixForm fix_;
    TCompactRun pack_;
};

TEST(CompactUsers, UsersTextNamesFiveAtMost)
{
    // Five names are still listed in full; with seven, the first five are followed by dots while
    // the count in front stays 7. The singular form is used for exactly one connection.
    const QList<QPair<QStringList, QString>> cases = {
        {{}, "No network connections\r"},
        {{"ANNE"}, "1 network connection: ANNE\r"},
        {{"ANNE", "BEN"}, "2 network connections: ANNE,BEN\r"},
        {{"A", "B", "C", "D", "E"}, "5 network connections: A,B,C,D,E\r"},
        {{"A", "B", "C", "D", "E", "F", "G"}, "7 network connections: A,B,C,D,E...\r"},
    };
    for (const auto& [names, text] : cases) {
        EXPECT_EQ(TCompactRun::UsersText(names), text) << names.join(',').toStdString();
    }
}

TEST(CompactRun, LiveClientRefusesTheRunAndADeadOneDoesNot)
{
    CompactSite site;
    QProcess client;
    startChild(client, "holdWorkRequests", {site.dataDir()});
    ASSERT_TRUE(client.waitForReadyRead(-1)) << client.readAllStandardError().toStdString();
    ASSERT_EQ(client.readLine().trimmed(), "ready");

    // Attended, so that the refusal comes as a box. The answer is queued before DoPack, which
    // shows the box during the call.
    site.run_.setUnattended(false);
    {
        ScriptedBoxes boxes;
        boxes.answer(kest::IdOk);
        EXPECT_EQ(site.pack_.DoPack(), TRunOutcome::Failed);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Cannot Compact/Repair");
        EXPECT_TRUE(boxes.shown()[0].text.startsWith("Cannot Compact/Repair because users are currently using the database."));
        // The child runs under the same account as this test, so the name looked up here is the
        // one the box must list, in upper case.
        EXPECT_TRUE(boxes.shown()[0].text.endsWith("1 network connection: " + kest::db::networkUserName().toUpper() + "\r"))
            << boxes.shown()[0].text.toStdString();
    }
    // Refused before the run began: one line, no separator, no final status.
    EXPECT_TRUE(site.log().contains("1 users are active.")) << site.log().toStdString();
    EXPECT_FALSE(site.log().contains(QString(80, '-')));
    // The refused run has changed nothing: the free pages are still in the file and the old date
    // stands.
    EXPECT_GT(site.freePages(), 0);
    EXPECT_EQ(site.lastCompact(), "46000.5");

    // Lock files that are not the engine's own stay, whatever their names.
    for (const char* name : {"foreign.lck", "users.lck"}) {
        QFile f(QDir(site.dataDir()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Taken while the client still runs, as QProcess reports 0 for the process id afterwards. The
    // dashes keep a short id from matching inside a longer one: "-471-" is not found in "-4711-".
    const QString dead = QString("-%1-").arg(client.processId());
    const auto filesOfTheDeadClient = [&] {
        QStringList found;
        QDirIterator it(QDir(site.dataDir()).filePath("kest-locks"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (it.next().contains(dead)) {
                found.append(it.filePath());
            }
        }
        return found;
    };
    // A kill gives the client no chance to clean up, so its lock files stay behind as after a
    // crash.
    client.kill();
    client.waitForFinished();
    // Without files left over at this point, the later check that they are gone would prove
    // nothing.
    ASSERT_FALSE(filesOfTheDeadClient().isEmpty());
    site.run_.setUnattended(true);
    EXPECT_EQ(site.pack_.DoPack(), TRunOutcome::Completed) << site.log().toStdString();
    EXPECT_EQ(site.freePages(), 0);
    EXPECT_TRUE(filesOfTheDeadClient().isEmpty()) << filesOfTheDeadClient().join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(QDir(site.dataDir()).filePath("foreign.lck")));
    EXPECT_TRUE(QFile::exists(QDir(site.dataDir()).filePath("users.lck")));
    EXPECT_TRUE(QFile::exists(site.dataFile()));
}

TEST(CompactRun, RunOutcomeDecidesCompactionAndLastCompact)
{
    struct Case {
        const char* name;
        bool compact;
        std::function<void(CompactSite& site)> prepare;
        TRunOutcome outcome;
        QString logPart;
        bool compacted;
        bool lastCompactWritten;
    };
    // Only a completed run with compaction may empty the free list and write LastCompact. A repair
    // without compaction completes too but leaves both alone, and each failing case must do the
    // same.
    const QList<Case> cases = {
        {"compact", true, [](CompactSite&) {}, TRunOutcome::Completed, "Compact/Repair Completed", true, true},
        {"repair only", false, [](CompactSite&) {}, TRunOutcome::Completed, "Repair Completed", false, false},
        {"table lost a page", true, [](CompactSite& s) { ASSERT_TRUE(overwriteDataPage(s.dataFile(), "Scrap")); },
         TRunOutcome::Failed, "The Scrap Table cannot be repaired.", false, false},
        {"check fails", true, [](CompactSite& s) { s.pack_.tables.append({"Gone", s.dataDir()}); }, TRunOutcome::Failed,
         "Table not found.", false, false},
        {"users cannot be counted", true,
         [](CompactSite& s) {
             // A plain file takes the place of the lock folder, so the lock files in it can no
             // longer be listed.
             const QString locks = QDir(s.dataDir()).filePath("kest-locks");
             QDir(locks).removeRecursively();
             QFile f(locks);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         TRunOutcome::Failed, "The users of the database could not be counted", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompactSite site;
        site.pack_.CompactCheck = c.compact;
        c.prepare(site);
        // Counted after prepare, which may touch the file itself. It must be above 0, or the
        // comparison with 0 after the run would hold without any compaction.
        const qint64 freeBefore = site.freePages();
        ASSERT_GT(freeBefore, 0);
        EXPECT_EQ(site.pack_.DoPack(), c.outcome);
        EXPECT_EQ(site.run_.exitCode(), c.outcome == TRunOutcome::Completed ? 0 : 1);
        EXPECT_TRUE(site.log().contains(c.logPart)) << site.log().toStdString();
        // Compared as truth values, so one line checks both directions: the pages must be gone
        // where compaction is expected and still there where it is not.
        EXPECT_EQ(site.freePages() == 0, c.compacted);
        EXPECT_EQ(site.lastCompact() != "46000.5", c.lastCompactWritten);
    }
}

} // namespace
