/*
 * Exercises the database helper routines on real temporary folders, a scratch database and
 * hand-built lists of lock holders. The plain tests cover paths, fatal error codes, the login name
 * and the arithmetic of lock counting. The tests on the fixture first build a small database with
 * three tables, then open them by database name to try ranges, counts, locks and the clean-up of
 * lock files. Failures that would end the program are turned into exceptions by the test support,
 * so the message box shown before the halt can be examined. Expected values depend on the rows the
 * fixture inserts, so changing those rows means changing the counts and lists further down.
 */
#include "data/routines/DBIUtils.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/DBErrors.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using kest::test::ExpectHalt;
using kest::test::HaltRequested;
using kest::test::ScriptedBoxes;
using kest::test::TempFolder;

TEST(DBIUtils, RemoveTrailingBackslashTakesOneSeparatorAtMost)
{
    // In C++ escapes the first path ends in two backslashes and its result in one, so a doubled
    // separator loses just one. The root "/" stays whole because stripping it would leave an empty
    // path.
    const struct { QString path, expected; } cases[] = {
        {"F:\\Kest\\\\", "F:\\Kest\\"},
        {"/srv/kest/", "/srv/kest"},
        {"/srv/kest", "/srv/kest"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveTrailingBackslash(c.path), c.expected) << c.path.toStdString();
    }
}

TEST(DBIUtils, FatalEngineErrors)
{
    for (int code : {12033, 8456, 8457, 8458, 8715}) {
        EXPECT_TRUE(IsFatalDBError(code)) << code;
    }
    // Zero means no error here, and even the general EngineError must not count as fatal.
    for (int code : {0, kest::db::errc::IndexOutOfDate, kest::db::errc::KeyViolation, kest::db::errc::EngineError}) {
        EXPECT_FALSE(IsFatalDBError(code)) << code;
    }
}

TEST(DBIUtils, CheckPathExistsShowsTheBoxAndHalts)
{
    TempFolder dir;
    QFile file(dir.file("KestSys.ini"));
    // Opening for writing creates the file on disk, which the existence checks below need.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The product name becomes part of the halt message, so it is set to a known value before any
    // box is compared.
    programState().AppInfo.ProductName = QStringLiteral("Kest Pro");

    {
        // The inner scope ends this recorder before the loop below creates its own, so boxes are
        // counted separately for each case.
        ScriptedBoxes boxes;
        CheckPathExists(dir.path(), true);
        CheckPathExists(file.fileName(), false);
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    const struct { QString path; bool isDirectory; QString kind; } missing[] = {
        {dir.file("gone"), true, "directory"},
        {dir.file("gone.ini"), false, "file"},
        {dir.path(), false, "file"},               // a directory where a file is wanted
        {file.fileName(), true, "directory"},      // and the other way round
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.path.toStdString());
        ScriptedBoxes boxes;
        // The halt reaches the test as a HaltRequested exception, which lets the loop carry on and
        // look at the box that was shown before it.
        ExpectHalt expectHalt;
        EXPECT_THROW(CheckPathExists(c.path, c.isDirectory), HaltRequested);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Initialization Error"));
        // Lines are separated by bare carriage returns and the comparison is exact, including the
        // space before the colon and the one before the second line break of the advice.
        EXPECT_EQ(boxes.shown()[0].text,
                  "Cannot Access " + c.kind + " :\r" + c.path
                      + "\r\rMake sure that the path is correct and \rthat your server is available.\r\r"
                        "Kest Pro cannot continue.");
    }
    // The program state outlives this test, so the name is cleared for the tests that run after
    // it.
    programState().AppInfo.ProductName.clear();
}

TEST(DBIUtils, LocalFoldersAreNotRemote)
{
    TempFolder dir;
    EXPECT_FALSE(IsRemoteDrive(dir.path()));
    // None of these nested folders exists, so the answer has to come without the path being there.
    // A null path also counts as local.
    EXPECT_FALSE(IsRemoteDrive(dir.file("not/yet/made")));
    EXPECT_FALSE(IsRemoteDrive(QString()));
}

TEST(DBIUtils, NetUserNameIsTheProcessLoginUpperCased)
{
    // The effective user id decides the expected name, not an environment variable. getpwuid
    // returns null when the id has no entry, hence the check before the pointer is used.
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(GetNetUserName(), QString::fromLocal8Bit(pw->pw_name).toUpper());
}

TEST(DBIUtils, PathsAreCanonicalAndKeepTheirCase)
{
    TempFolder folder;
    // The temporary folder may itself lie behind a symbolic link. Resolving it first keeps the
    // expected paths equal to what NormalizePath returns, since that resolves links too.
    const QString dir = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir(dir).mkpath("Server/Data"));
    // The link points at Server, so link/Data and Server/Data are the same folder under two
    // spellings.
    ASSERT_TRUE(QFile::link(dir + "/Server", dir + "/link"));

    // Paths that exist are resolved through links, while missing ones are only tidied as text:
    // Server//gone/../New becomes Server/New although neither gone nor New exists. MiXed.TXT is
    // missing as well and must keep its spelling.
    const struct { const char* name; QString path, expected; } normalize[] = {
        {"empty stays empty", "", ""},
        {"dots resolved", dir + "/Server/./Data/../Data", dir + "/Server/Data"},
        {"backslashes read as separators", dir + "\\Server\\Data", dir + "/Server/Data"},
        {"symbolic link resolved", dir + "/link/Data", dir + "/Server/Data"},
        {"case never changed", dir + "/Server/MiXed.TXT", dir + "/Server/MiXed.TXT"},
        {"missing path cleaned", dir + "/Server//gone/../New", dir + "/Server/New"},
    };
    for (const auto& c : normalize) {
        EXPECT_EQ(NormalizePath(c.path), c.expected) << c.name;
    }

    const struct { const char* name; QString base, path, expected; } resolve[] = {
        {"base separator not doubled; name keeps its case", dir + "/Server/", "setup", dir + "/Server/setup"},
        {"base without separator", dir + "/Server", "Data", dir + "/Server/Data"},
        {"stored backslashes", dir + "\\Server\\", "Data\\..\\Default.qkp", dir + "/Server/Default.qkp"},
        {"absolute path ignores the base", "/elsewhere", dir + "/Server/Data/", dir + "/Server/Data"},
        {"empty path gives the base", dir + "/Server/", "", dir + "/Server"},
    };
    for (const auto& c : resolve) {
        EXPECT_EQ(ResolvePath(c.base, c.path), c.expected) << c.name;
    }
}

namespace {

// A scratch database with a lookup-style table, the shared Lookups table and
// a table without the inactive flag.
class DBIUtilsTables : public ::testing::Test {
protected:
    DBIUtilsTables()
    {
        // Name and directory have to be set before CreateDatabase, and the database has to exist
        // before make() can reach it by that name.
        db_.SetDatabaseName(QStringLiteral("DbiWork"));
        db_.SetDirectory(folder_.path());
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
        // Each row lists its values in field order, so the leading 0 or 1 is the inactive flag.
        // Category therefore has two active rows, Open and Bug, and two inactive ones, Old and
        // Gone.
        make(QStringLiteral("Category"), {fld_Inactive, QStringLiteral("Name")},
             {{0, "Open"}, {1, "Old"}, {0, "Bug"}, {1, "Gone"}});
        make(tblLookups, {fld_Inactive, fldTable_, QStringLiteral("Name")},
             {{0, "Table1", "a"}, {0, "Table2", "b"}, {1, "Table1", "c"}, {0, "Table1", "d"}});
        make(QStringLiteral("Plain"), {QStringLiteral("Name"), QStringLiteral("Other")},
             {{"x", "1"}, {"y", "2"}});
    }

    // A table whose fields are small integers where named by fld_Inactive,
    // else text; idx_ALL_IDX covers every field in order, BYNAME the last.
    void make(const QString& name, const QStringList& fields, const QList<QVariantList>& rows)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("DbiWork"));
        t.SetTableName(name);
        for (const QString& f : fields) {
            t.FieldDefs().Add(f, f == fld_Inactive ? ftSmallint : ftString, f == fld_Inactive ? 0 : 20, false);
        }
        // The flag comes first in the index wherever a table has one, so records with the same
        // flag lie together and one range can select them. Within a flag value, the remaining
        // fields set the order.
        t.IndexDefs().Add(idx_ALL_IDX, fields.join(';'), ixCaseInsensitive);
        t.IndexDefs().Add(QStringLiteral("BYNAME"), fields.last(), TIndexOptions());
        t.CreateTable();
        t.Open();
        for (const QVariantList& row : rows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i) {
                t.Fields(i)->SetValue(row[i]);
            }
            t.Post();
        }
    }

    QStringList names(TTable& t)
    {
        QStringList out;
        // The walk follows the table's current index and range, so the returned list shows both
        // which records are visible and their order.
        for (t.First(); !t.Eof(); t.Next()) {
            out << t.FieldByName(QStringLiteral("Name"))->AsString();
        }
        return out;
    }

    // Declared before db_, so it is built first and destroyed last; the database object is gone
    // before its folder is.
    TempFolder folder_;
    TDatabase db_;
};

} // namespace

TEST_F(DBIUtilsTables, SetInactiveRangeKeepsActiveOrInactiveRecords)
{
    // For Lookups the index sorts by flag, then table, then name. The active rows thus come out as
    // a and d from Table1 followed by b from Table2, while c is inactive and left out.
    const struct { const char* name; QString table, lookup; int value; QStringList expected; } cases[] = {
        {"active records", "Category", "", 0, {"Bug", "Open"}},
        {"inactive records", "Category", "", 1, {"Gone", "Old"}},
        {"Lookups narrowed to one user table", tblLookups, "Table1", 0, {"a", "d"}},
        {"Lookups without a cache: all active rows", tblLookups, "", 0, {"a", "d", "b"}},
        {"a lookup table name is ignored on other tables", "Category", "Table1", 0, {"Bug", "Open"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTable t;
        t.SetDatabaseName(QStringLiteral("DbiWork"));
        t.SetTableName(c.table);
        // Starting on a different index shows that SetInactiveRange itself switches to the one it
        // needs.
        t.SetIndexName(QStringLiteral("BYNAME"));
        t.Open();
        SetInactiveRange(t, c.lookup, c.value);
        EXPECT_EQ(t.IndexName().toUpper(), idx_ALL_IDX.toUpper());
        EXPECT_EQ(names(t), c.expected);
    }
}

TEST_F(DBIUtilsTables, SetInactiveRangeOnATableWithoutTheFlagKeepsEveryRecord)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("DbiWork"));
    t.SetTableName(QStringLiteral("Plain"));
    t.Open();
    // Without a flag there is nothing to limit, yet the index is still switched and both rows stay
    // visible.
    SetInactiveRange(t);
    EXPECT_EQ(t.IndexName().toUpper(), idx_ALL_IDX.toUpper());
    EXPECT_EQ(names(t), (QStringList{"x", "y"}));
}

TEST_F(DBIUtilsTables, CountRecords)
{
    TTable table;
    table.SetDatabaseName(QStringLiteral("DbiWork"));
    table.SetTableName(QStringLiteral("Category"));
    table.Open();
    // With no table or field name, the records of the open table are counted, inactive ones
    // included.
    EXPECT_EQ(CountRecords(table, QString(), QString(), QVariant()), 4);

    TQuery query;
    query.SetDatabaseName(QStringLiteral("DbiWork"));
    // A null value gives zero without running a query, even though Category has four rows.
    EXPECT_EQ(CountRecords(query, QStringLiteral("Category"), QStringLiteral("Name"), QVariant()), 0);
    EXPECT_FALSE(query.Active());   // nothing ran
    EXPECT_EQ(CountRecords(query, QStringLiteral("Category"), fld_Inactive, 1), 2);
    EXPECT_EQ(CountRecords(query, QStringLiteral("Category"), QStringLiteral("Name"), QStringLiteral("Bug")), 1);
    // A value is never SQL text.
    EXPECT_EQ(CountRecords(query, QStringLiteral("Category"), QStringLiteral("Name"), QStringLiteral("x' or '1'='1")), 0);
    // Table and field names become part of the statement itself, so malformed ones must be refused
    // with InvalidName. The trailing newlines matter because a pattern ending in $ would let them
    // through.
    for (const auto& [tableName, fieldName] : {std::pair{"Category; drop table Category", "Name"},
                                               std::pair{"Category", "Name) from Plain --"},
                                               std::pair{"Category\n", "Name"}, std::pair{"Category", "Name\n"}}) {
        try {
            CountRecords(query, tableName, fieldName, 1);
            ADD_FAILURE() << "no error for " << tableName << " / " << fieldName;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), kest::db::errc::InvalidName);
        }
    }
    // The same query object still works after the refusals, and Category still has its row.
    EXPECT_EQ(CountRecords(query, QStringLiteral("Category"), QStringLiteral("Name"), QStringLiteral("Bug")), 1);
}

TEST(DBIUtils, LockingUsersCountedPerUpperCasedName)
{
    using kest::db::LockHolder;
    const QString here = QStringLiteral("desk1");
    const qint64 me = 100;
    const QList<LockHolder> holders = {
        {"ann", "desk1", 100, 2},   // this program
        {"bob", "desk2", 200, 0},   // table open only
        {"BOB", "desk3", 300, 3},   // same user, another machine
        {"ann", "desk1", 101, 1},   // another program of ann on this machine
    };
    // Counting all lock kinds adds one per holder for the open table. Ann has (2+1)+(1+1)=5 and
    // bob (0+1)+(3+1)=5; with record locks only they have 2+1=3 and 0+3=3. This program is matched
    // by machine and process id together, so ann's process 101 is left out and her count is 2+1=3.
    const struct { const char* name; bool allUsers, allLockTypes; QMap<QString, int> expected; } cases[] = {
        {"all users, all lock kinds", true, true, {{"ANN", 5}, {"BOB", 5}}},
        {"all users, record locks only", true, false, {{"ANN", 3}, {"BOB", 3}}},
        {"this program, all lock kinds", false, true, {{"ANN", 3}}},
        {"this program, record locks only", false, false, {{"ANN", 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountLockingUsers(holders, c.allUsers, c.allLockTypes, here, me), c.expected) << c.name;
    }
    // A user whose count is zero gets no entry at all, so the map can be tested for emptiness.
    EXPECT_TRUE(CountLockingUsers({{"bob", "desk2", 200, 0}}, true, false, here, me).isEmpty());
}

TEST_F(DBIUtilsTables, LockingUsersOfAnOpenTable)
{
    TTable editor;
    editor.SetDatabaseName(QStringLiteral("DbiWork"));
    editor.SetTableName(QStringLiteral("Category"));
    editor.Open();
    // The stale entry shows that the map is replaced by each call and not added to.
    QMap<QString, int> users{{"STALE", 9}};
    GetLockingUsers(editor, users, true, false);
    EXPECT_TRUE(users.isEmpty());   // open, nothing locked

    // Editing locks one record. That counts as 1 with record locks only and as 2 once the open
    // table is included; after Cancel only the open table's 1 remains.
    editor.Edit();
    GetLockingUsers(editor, users, true, false);
    EXPECT_EQ(users, (QMap<QString, int>{{GetNetUserName(), 1}}));
    GetLockingUsers(editor, users, false, true);
    EXPECT_EQ(users, (QMap<QString, int>{{GetNetUserName(), 2}}));
    editor.Cancel();
    GetLockingUsers(editor, users, true, true);
    EXPECT_EQ(users, (QMap<QString, int>{{GetNetUserName(), 1}}));
}

TEST_F(DBIUtilsTables, DeleteNetControlFilesRemovesOnlyDeadProgramsFiles)
{
    TTable open;
    open.SetDatabaseName(QStringLiteral("DbiWork"));
    open.SetTableName(QStringLiteral("Category"));
    open.Open();
    // A live record lock has to be held during the clean-up, so that its survival can be checked
    // afterwards.
    open.Edit();
    const QList<kest::db::LockHolder> before = open.LockHolders();
    ASSERT_EQ(before.size(), 1);

    // A use file nobody holds a lock on: its program is gone.
    const QString lockDir = QFileInfo(QDir(folder_.path()).filePath("kest-locks")).absoluteFilePath();
    QStringList tableDirs = QDir(lockDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The table's lock folder is found without regard to case, so the test does not depend on how
    // the name is spelled on disk.
    tableDirs = tableDirs.filter(QRegularExpression("^category$", QRegularExpression::CaseInsensitiveOption));
    ASSERT_EQ(tableDirs.size(), 1);
    QFile dead(QDir(lockDir).filePath(tableDirs[0] + "/deadhost-1-abc.use"));
    ASSERT_TRUE(dead.open(QIODevice::WriteOnly));
    dead.write("bob\tdeadhost\t1\n5\n");
    dead.close();

    DeleteNetControlFiles();
    EXPECT_FALSE(dead.exists());
    const QList<kest::db::LockHolder> after = open.LockHolders();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].locks, 1);   // the live record lock is untouched
    open.Cancel();
}
