/*
 * Plays a second user by starting a child process that opens the given folder as database Peer and
 * runs its SQL there. The parent passes folder, ID and title as strings, and the child reads them
 * by position, so both ends must keep the same order. A child that ends with a nonzero exit code
 * fails the calling test with its error output.
 */
#include "OtherUser.h"

#include "data/tables/KestDB.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

void exec(const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Peer"));
    q.SetSQL(sql);
    for (const auto& [name, value] : params) {
        q.ParamByName(name).SetValue(value);
    }
    q.ExecSQL();
}

// Arguments: the database folder, the ID, and the new title (may be empty).
KEST_TEST_CHILD(otherUserSaves)
{
    ApplySQLFieldNames();
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Peer"));
    database.SetDirectory(args.at(0));
    database.Open();
    const int id = args.at(1).toInt();
    if (args.size() > 2 && !args.at(2).isEmpty()) {
        exec(QStringLiteral("update %1 set %2 = :title where %3 = :id").arg(tblLog, fld_Title, fld_ID),
             {{QStringLiteral("title"), args.at(2)}, {QStringLiteral("id"), id}});
    }
    // The highest number is taken over the whole table, not per request: after 7 comes 8, and
    // coalesce makes the first row of an empty table 1.
    exec(QStringLiteral("insert into %1 (%2, %3) select :id, coalesce(max(%3), 0) + 1 from %1")
             .arg(tblLogChg, fld_ID, fld_Change_Id),
         {{QStringLiteral("id"), id}});
    return 0;
}

} // namespace

namespace kest::test {

void otherUserSaves(const QString& databaseDir, int id, const QString& title)
{
    const ChildResult r = runChild(QStringLiteral("otherUserSaves"), {databaseDir, QString::number(id), title});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
}

} // namespace kest::test
