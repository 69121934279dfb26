// The controlled exit: an edit in progress when the client ends is
// cancelled, its record lock released and the databases closed, so another
// program edits the record at once and never sees the unsaved change.

#include "client/app/ControlledExit.h"
#include "client/app/StartupConfig.h"

#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClientFixture.h"

#include <gtest/gtest.h>

namespace {

// Another program: tries to edit request 1; exit 0 when it could, 1 when
// the record is locked. Prints the request's title.
KEST_TEST_CHILD(editRequest)
{
    ApplySQLFieldNames();
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Other"));
    database.SetDirectory(args.at(0));
    database.Open();
    TTable log;
    log.SetDatabaseName(QStringLiteral("Other"));
    log.SetTableName(tblLog);
    log.Open();
    if (!log.Locate(fld_ID, 1, {})) {
        return 2;
    }
    std::printf("title: %s\n", qPrintable(log.FieldByName(fld_Title)->AsString()));
    try {
        log.Edit();
    } catch (const EDBEngineError& e) {
        return e.ErrorCode() == kest::db::errc::RecordLocked ? 1 : 3;
    }
    log.Cancel();
    return 0;
}

TEST(ControlledExit, CancelsEditsReleasesLocksAndClosesDatabases)
{
    kest::test::ClientFixture client(3);
    client.start();
    const QString directory = programState().DatabaseDir;
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.Open();
    ASSERT_TRUE(log.Locate(fld_ID, 1, {}));
    const QString title = log.FieldByName(fld_Title)->AsString();
    log.Edit();
    log.FieldByName(fld_Title)->SetAsString(QStringLiteral("never saved"));

    kest::test::ChildResult locked = kest::test::runChild(QStringLiteral("editRequest"), {directory});
    ASSERT_EQ(locked.exitCode, 1) << "the edit holds the record: " << locked.errors.toStdString();

    kest::shell::ReleaseDatabases();
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(clientState().MainDatabase);
    EXPECT_FALSE(sharedLookupCache());

    kest::test::ChildResult free = kest::test::runChild(QStringLiteral("editRequest"), {directory});
    EXPECT_EQ(free.exitCode, 0) << free.errors.toStdString();
    EXPECT_TRUE(free.output.contains("title: " + title)) << free.output.toStdString();
}

} // namespace
