// The upload of a new server directory's tables into PostgreSQL: counts and
// values equal on both sides, keys, cleared link contents, the empty
// revision table, SQLLoaded only after success, and the refusals.

#include "NewSite.h"
#include "SqlScratchDatabase.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "dbutil/SqlUploadRun.h"
#include "platform/db/Catalogue.h"
#include "platform/db/Driver.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using kest::test::TempFolder;

// Every row of a table as text, ordered; each column read as its kind.
QStringList rows(TDatabase& db, const QString& table, const QString& columns, const QString& order,
                 const QList<TFieldType>& kinds = {})
{
    // Without ORDER BY the two databases could return the same rows in different orders, and the
    // lists would not compare equal.
    auto s = db.connection().prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, order));
    QStringList out;
    while (s->step()) {
        QStringList values;
        for (int c = 0; c < s->columnCount(); ++c) {
            // Columns past the end of kinds are read as strings, so a call without kinds reads
            // everything as text.
            const QVariant v = s->value(c, c < kinds.size() ? kinds[c] : ftString);
            // Date-times are written out to the millisecond, so a difference of less than a second
            // shows as well.
            values.append(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs) : v.toString());
        }
        out.append(values.join(u'|'));
    }
    return out;
}

// Gives -1 when the query returns no row, a value that COUNT itself cannot give.
qint64 count(TDatabase& db, const QString& sql)
{
    auto r = kest::db::run(db.connection(), sql);
    return r.row ? r.stmt->int64(0) : -1;
}

// A new site with demo requests, its standard database open as "Source",
// and a scratch SQL database open as "Dest".
struct UploadSite {
    // The member initialisers run before this body, so dest is already open, or null, when the
    // site is made. The site is built even without a server; the skip comes later, in each test.
    UploadSite()
    {
        kest::tools::useColumnNames();
        kest::tools::NewServerOptions options;
        options.Directory = folder.file("site");
        options.DemoRequests = 40;
        kest::tools::makeServerDirectory(options);
        settingsFile = QDir(options.Directory).filePath("KestSys.ini");
        source.SetDatabaseName(QStringLiteral("Source"));
        source.SetDirectory(QDir(options.Directory).filePath("Database"));
        source.Open();
        // The list can be read only once the database is open. Tests that need fewer tables
        // overwrite it before they call upload().
        source.GetTableNames(tables);
        tables.sort(Qt::CaseInsensitive);
        run.runLog().setPath(folder.file("Database.log"));
    }
    // The returned object points to this site's source and dest and to the caller's settings, so
    // all of them must outlive it. The table list is taken at the call, and later changes to
    // site.tables do not reach it. The flags loaded and sqlActive are not set here; a test that
    // needs them sets them on the result.
    TSqlUploadRun upload(TIniMemo& settings)
    {
        TSqlUploadRun u(run);
        u.source = &source;
        u.dest = dest.get();
        u.tables = tables;
        u.settings = &settings;
        return u;
    }

    // First member, so destroyed last, after the source database and the run whose log have their
    // paths inside it.
    TempFolder folder;
    SqlScratchDatabase scratch;
    QString settingsFile;
    TDatabase source;
    // Uses scratch, which therefore has to be declared above it. It is null without a server, so a
    // test must pass SKIP_WITHOUT_SQL_SERVER before it touches dest.
    std::unique_ptr<TDatabase> dest = scratch.available() ? scratch.open(QStringLiteral("Dest")) : nullptr;
    QStringList tables;
    TAdmRun run;
};

} // namespace

TEST(SqlUploadRun, CopiesEveryTableWithItsKeysAndSetsLoaded)
{
    UploadSite site;
    SKIP_WITHOUT_SQL_SERVER(site.scratch);
    // An attachment kept as a link (type 1) and one with contents.
    kest::db::run(site.source.connection(),
                  QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (1, 1, 'a.txt', 1, ?), (1, 2, 'b.txt', 0, ?)")
                      .arg(tblLogAtt, fldLogAtt_ID, fld_Attach_ID, fld_Name, fld_Type, fld_Object),
                  {QByteArray("link target"), QByteArray("contents")});
    kest::test::ScriptedBoxes boxes;
    TIniMemo settings(site.settingsFile);
    TSqlUploadRun upload = site.upload(settings);
    EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::Completed);
    // One box only: the scratch database is empty and no earlier upload is recorded, so nothing is
    // asked before the closing message.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Upload Completed");
    EXPECT_TRUE(upload.loaded);
    // A new TIniMemo is opened on the file, so this checks what was written there and not what the
    // settings object holds in memory.
    EXPECT_EQ(TIniMemo(site.settingsFile).ReadInteger("Settings", "SQLLoaded", 0), 1);

    for (const QString& table : site.tables) {
        SCOPED_TRACE(table.toStdString());
        // Left out because its counts are meant to differ: it arrives empty, which is checked
        // further down.
        if (table.compare(tblRevTable, Qt::CaseInsensitive) == 0) {
            continue;
        }
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
        EXPECT_EQ(count(*site.dest, sql), count(site.source, sql));
        // Every table has its primary key on the server, also those added after the rows.
        if (site.source.catalogue().table(table)->primary() != nullptr) {
            EXPECT_EQ(count(*site.dest, QStringLiteral("SELECT COUNT(*) FROM pg_constraint WHERE conrelid = '%1'::regclass "
                                                       "AND contype = 'p'").arg(table.toLower())), 1);
        }
    }
    // Guards the comparisons around it, which would also hold if both sides were empty.
    EXPECT_GT(count(site.source, QStringLiteral("SELECT COUNT(*) FROM ") + tblLog), 0);
    const QString columns = fld_ID + u',' + fld_Title + u',' + fld_PRIORITY + u',' + fld_OPEN_DATE;
    // Both sides are read as the same kinds, so the opening date is compared as a date-time and
    // not in whatever text form each database has for it.
    const QList<TFieldType> kinds{ftInteger, ftString, ftString, ftDateTime};
    EXPECT_EQ(rows(*site.dest, tblLog, columns, fld_ID, kinds), rows(site.source, tblLog, columns, fld_ID, kinds));
    const QString attach = fld_Attach_ID + QStringLiteral(", length(") + fld_Object + u')';
    // Attachment 1 is the link: its 11 bytes "link target" are cleared, giving length 0.
    // Attachment 2 keeps the 8 bytes of "contents". The list is the whole table, so the demo
    // requests must bring no attachments of their own.
    EXPECT_EQ(rows(*site.dest, tblLogAtt, attach, fld_Attach_ID), (QStringList{"1|0", "2|8"}));
    // The revision table is there, empty; clients fill it.
    EXPECT_EQ(count(*site.dest, QStringLiteral("SELECT COUNT(*) FROM ") + tblRevTable), 0);
    // The engine finds the uploaded indexes by their names.
    EXPECT_GE(site.dest->catalogue().table(tblLog)->indexes.IndexOf(idx_PRI_IDX), 0);
}

TEST(SqlUploadRun, AFailedTableLeavesLoadedAtZeroAndTheRunGoesOn)
{
    UploadSite site;
    SKIP_WITHOUT_SQL_SERVER(site.scratch);
    // A table whose time field has no SQL type: it cannot be made.
    site.source.connection().exec(QStringLiteral("CREATE TABLE Clock (At_ TIME)"));
    // Clock stands in the middle so that one table is tried before the failure and one after it.
    site.tables = QStringList{tblLog, QStringLiteral("Clock"), tblPeople};
    TIniMemo settings(site.settingsFile);
    // Starts at 1, as does upload.loaded below, so that the 0 found at the end can only come from
    // this run.
    settings.WriteInteger("Settings", "SQLLoaded", 1);
    // With loaded set, a run by hand would ask before replacing; unattended it goes ahead without
    // a question.
    site.run.setUnattended(true);
    kest::test::ScriptedBoxes boxes;   // strict: unattended, nothing is shown
    TSqlUploadRun upload = site.upload(settings);
    upload.loaded = true;
    EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::Failed);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(site.run.exitCode(), 1);
    EXPECT_FALSE(upload.loaded);
    // The default is 1 here, so a missing key would fail the check; the 0 has to be in the file.
    EXPECT_EQ(TIniMemo(site.settingsFile).ReadInteger("Settings", "SQLLoaded", 1), 0);
    // The tables before and after the failed one are there.
    EXPECT_EQ(count(*site.dest, QStringLiteral("SELECT COUNT(*) FROM ") + tblPeople),
              count(site.source, QStringLiteral("SELECT COUNT(*) FROM ") + tblPeople));
    EXPECT_GT(count(*site.dest, QStringLiteral("SELECT COUNT(*) FROM ") + tblLog), 0);
    QFile log(site.folder.file("Database.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The table is named with its database, "Source" being the name UploadSite gave it.
    EXPECT_TRUE(text.contains("Cannot Upload Failed table: Source/Clock"));
    EXPECT_TRUE(text.contains("Upload Failed"));
}

TEST(SqlUploadRun, RefusesInSQLModeWithOtherProgramsConnectedAndWhenReplaceIsDeclined)
{
    UploadSite site;
    SKIP_WITHOUT_SQL_SERVER(site.scratch);
    // With a single table in the list, its presence on the server tells whether a refused run
    // copied anything.
    site.tables = QStringList{tblPeople};
    TIniMemo settings(site.settingsFile);
    // Each refusal below must leave this 1 as it is, unlike a failed copy, which sets it to 0.
    settings.WriteInteger("Settings", "SQLLoaded", 1);
    const auto people = [&] { return site.dest->catalogue().tableExists(tblPeople); };

    {
        SCOPED_TRACE("second upload, replace declined");
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdNo);
        TSqlUploadRun upload = site.upload(settings);
        // The flag alone brings up the replace question; the SQL database holds no tables at this
        // point.
        upload.loaded = true;
        // A declined question ends in None, while the refusals below, which ask nobody, end in
        // Failed.
        EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::None);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Confirm Database Replace");
        EXPECT_TRUE(upload.loaded);
        EXPECT_FALSE(people());
    }
    {
        SCOPED_TRACE("SQL mode active");
        // Stays on for the next block too, since the run is shared; the reasons are then looked
        // for in the log and not in a box.
        site.run.setUnattended(true);
        kest::test::ScriptedBoxes boxes;
        TSqlUploadRun upload = site.upload(settings);
        upload.sqlActive = true;
        EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::Failed);
        EXPECT_FALSE(people());
    }
    {
        SCOPED_TRACE("another program on the SQL database");
        // Lives until the end of this block, so the second connection is open during the whole
        // upload.
        auto other = site.scratch.open(QStringLiteral("Other"), QStringLiteral("pc2"));
        kest::test::ScriptedBoxes boxes;
        TSqlUploadRun upload = site.upload(settings);
        EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::Failed);
        EXPECT_FALSE(people());
    }
    EXPECT_EQ(TIniMemo(site.settingsFile).ReadInteger("Settings", "SQLLoaded", 0), 1);
    QFile log(site.folder.file("Database.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("The SQL database is the active database."));
    EXPECT_TRUE(text.contains("Other programs are connected to the SQL database:"));
}

TEST(SqlUploadRun, CancelStopsTheRunAndKeepsLoadedAtZero)
{
    UploadSite site;
    SKIP_WITHOUT_SQL_SERVER(site.scratch);
    site.tables = QStringList{tblLog, tblPeople};
    TIniMemo settings(site.settingsFile);
    site.run.setUnattended(true);
    kest::test::ScriptedBoxes boxes;
    TSqlUploadRun upload = site.upload(settings);
    // Cancel is clicked while the first table's rows are copied.
    upload.progress = [&](qint64, qint64) { site.run.CancelButtonClick(); };
    EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::Aborted);
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Read with a default of 1, so a missing key does not pass for the expected 0.
    EXPECT_EQ(TIniMemo(site.settingsFile).ReadInteger("Settings", "SQLLoaded", 1), 0);
    // The table being copied was rolled back whole; the next one never began.
    EXPECT_FALSE(site.dest->catalogue().tableExists(tblLog));
    EXPECT_FALSE(site.dest->catalogue().tableExists(tblPeople));
}

TEST(SqlUploadRun, ADatabaseHoldingTablesIsNotUploadedIntoUnasked)
{
    UploadSite site;
    SKIP_WITHOUT_SQL_SERVER(site.scratch);
    site.tables = QStringList{tblPeople};
    TIniMemo settings(site.settingsFile);
    // Made straight on the server, so it is a table that no upload accounts for.
    kest::db::run(site.dest->connection(), QStringLiteral("CREATE TABLE foreign_data (id int)"));
    const auto exists = [&](const QString& table) { return site.dest->catalogue().tableExists(table); };

    {
        SCOPED_TRACE("by hand, declined");
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdNo);
        TSqlUploadRun upload = site.upload(settings);
        EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::None);
        ASSERT_EQ(boxes.shown().size(), 1);
        // loaded is not set, so the question is about uploading into a database that holds tables,
        // not "Confirm Database Replace".
        EXPECT_EQ(boxes.shown()[0].caption, "Confirm Upload");
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("\"%1\" already holds 1 table(s): foreign_data.").arg(site.scratch.name())))
            << boxes.shown()[0].text.toStdString();
        EXPECT_FALSE(exists(tblPeople));
    }
    {
        SCOPED_TRACE("unattended: nobody to ask");
        site.run.setUnattended(true);
        kest::test::ScriptedBoxes boxes;   // strict: nothing is shown
        TSqlUploadRun upload = site.upload(settings);
        // The situation is the same as when the question was declined, but with nobody to ask the
        // run counts as Failed instead of None.
        EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::Failed);
        EXPECT_FALSE(exists(tblPeople));
        // The run is shared by all the blocks, and the next one needs the question to be shown
        // again.
        site.run.setUnattended(false);
    }
    {
        SCOPED_TRACE("by hand, confirmed");
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdYes);
        TSqlUploadRun upload = site.upload(settings);
        EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::Completed);
        // Only the first box is looked at, because a completed run by hand also shows its closing
        // message.
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown()[0].caption, "Confirm Upload");
        EXPECT_TRUE(exists(tblPeople));
        EXPECT_TRUE(exists(QStringLiteral("foreign_data")));   // not the upload's: left alone
    }
    {
        SCOPED_TRACE("unattended over the tables of an earlier, failed upload");
        // Leaves just the people table from the block above. Together with SQLLoaded back at 0
        // this looks like an upload that stopped before its end.
        kest::db::run(site.dest->connection(), QStringLiteral("DROP TABLE foreign_data"));
        settings.WriteInteger("Settings", "SQLLoaded", 0);
        site.run.setUnattended(true);
        kest::test::ScriptedBoxes boxes;
        TSqlUploadRun upload = site.upload(settings);
        // An unattended run accepts tables that it is about to replace itself; it was
        // foreign_data, which is not in its list, that made the earlier one fail.
        EXPECT_EQ(upload.UploadToSQL(), TRunOutcome::Completed);
    }
    QFile log(site.folder.file("Database.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("already holds 1 table(s), and no upload has completed into it.")));
}
