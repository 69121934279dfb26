// Change polling on PostgreSQL: another connection's saves are found once
// each, also a save that commits after a later stamp was read.

#include "tests/data/FilterTableFixture.h"

#include "data/views/FilterTable.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgDriver.h"

#include <QAtomicInteger>
#include <libpq-fe.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kest::test {
namespace {

// Runs on PostgreSQL only: the late commit is held open on a plain client
// connection of the server (the standard driver's case is in FilterCountTest).
class ChangePollPg : public FilterTableFixture {
protected:
    ChangePollPg() : FilterTableFixture(DbDriver::PostgreSql) {}
    void SetUp() override
    {
        FilterTableFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        makeItems({{1, "banana"}, {2, "kiwi"}, {3, "plum"}, {4, "Apple"}, {5, "fig"}, {6, "pear"}});
        createTable("Chg", {{"ID", ftInteger}, {"Stamp", ftInteger}}, {{"", "Stamp", ixPrimary | ixUnique}});
    }
};

void addChange(const QString& alias, int id, int stamp)
{
    TQuery q;
    q.SetDatabaseName(alias);
    q.SetSQL(QStringLiteral("insert into Chg (ID, Stamp) values (:id, :s)"));
    q.ParamByName(QStringLiteral("id")).SetValue(id);
    q.ParamByName(QStringLiteral("s")).SetValue(stamp);
    q.ExecSQL();
}

TEST_F(ChangePollPg, OtherConnectionsSavesFoundOnceEvenWhenCommittedLate)
{
    TTable changes;
    changes.SetDatabaseName(QStringLiteral("Work"));
    changes.SetTableName(QStringLiteral("Chg"));
    TFilterTable t;
    t.SetDatabaseName(QStringLiteral("Work"));
    t.SetTableName(QStringLiteral("Items"));
    t.ChangeTable = &changes;
    t.ChangeFieldName = QStringLiteral("Stamp");
    t.SetActive(true);
    auto fast = openAgain(QStringLiteral("Fast"));
    // The slow save runs on a plain client connection: the engine's own
    // connections take their turns at writing one table.
    PGconn* slow = PQconnectdb(testServer().toUtf8().constData());
    ASSERT_EQ(PQstatus(slow), CONNECTION_OK);
    auto slowExec = [slow](const QString& sql) {
        PGresult* r = PQexec(slow, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    };

    addChange("Fast", 1, 1);
    TChangeMark mark;
    QList<int> ids;
    t.GetChangedIDs(ids, mark);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(mark.LastChange, 1);

    addChange("Fast", 2, 2);
    addChange("Fast", 2, 3);
    t.GetChangedIDs(ids, mark);
    EXPECT_EQ(ids, QList<int>{2});

    // Stamp 4 is written by a save still running when stamp 5 commits.
    ASSERT_TRUE(slowExec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(slowExec(QStringLiteral("insert into %1.Chg (ID, Stamp) values (4, 4)").arg(schema_)));
    addChange("Fast", 5, 5);
    ids.clear();
    t.GetChangedIDs(ids, mark);
    EXPECT_EQ(ids, QList<int>{5});
    EXPECT_EQ(mark.LastChange, 5);
    ASSERT_TRUE(slowExec(QStringLiteral("COMMIT")));
    PQfinish(slow);

    ids.clear();
    t.GetChangedIDs(ids, mark);
    EXPECT_EQ(ids, QList<int>{4}) << "the late commit is not missed";
    ids.clear();
    t.GetChangedIDs(ids, mark);
    EXPECT_TRUE(ids.isEmpty()) << "and reported once";
}

TEST_F(ChangePollPg, CountAndMaxIdComeFromTheServerWithinTheRange)
{
    TFilterTable t;
    t.SetDatabaseName(QStringLiteral("Work"));
    t.SetTableName(QStringLiteral("Items"));
    t.SetActive(true);
    EXPECT_EQ(t.GetRecordCount(), 6);
    EXPECT_EQ(t.GetMaxID(), 6);
    t.Range = QStringList{QStringLiteral("ID=2=4")};
    t.SetRangeActive(true);
    EXPECT_EQ(t.GetRecordCount(), 3);
    EXPECT_EQ(t.GetMaxID(), 4);
}

} // namespace
} // namespace kest::test
