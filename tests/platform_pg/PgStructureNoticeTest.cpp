// A table object opened in SQL mode learns of another program's structure
// change without asking the server, from the notice that program's commit
// sends. The notice can still be on its way when the open begins; the open
// must never go on with the structure from before the change.

#include "PgFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableRestructure.h"
#include "platform/db/Driver.h"

#include <QThread>
#include <libpq-fe.h>

using namespace kest::db;
using kest::test::PgFixture;

namespace {

class PgStructureNoticeTest : public PgFixture {
protected:
    void SetUp() override
    {
        PgFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        mine_ = database(QStringLiteral("Mine"));
        theirs_ = database(QStringLiteral("Theirs"));
        createReqTable(QStringLiteral("Theirs"), {1}, QStringLiteral("kept"));
    }
    void TearDown() override
    {
        theirs_.reset();
        mine_.reset();
        PgFixture::TearDown();
    }
    // Opens the table in my program and gives its field names.
    QStringList myFields()
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Mine"));
        t.SetTableName(QStringLiteral("Req"));
        t.Open();
        QStringList names;
        for (int i = 0; i < t.FieldCount(); ++i) {
            names.append(t.Fields(i)->FieldName());
        }
        EXPECT_EQ(t.FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("kept"));
        return names;
    }

    // A libpq connection to the test schema, as another tool would make.
    PGconn* rawConnection() const
    {
        const QByteArray info = qgetenv("KEST_TEST_PG") + " options='-c search_path=" + schema_.toUtf8() + "'";
        return PQconnectdb(info.constData());
    }

    std::unique_ptr<TDatabase> mine_;
    std::unique_ptr<TDatabase> theirs_;
};

} // namespace

TEST_F(PgStructureNoticeTest, AnOpenRightAfterAnotherProgramsRestructureSeesTheNewFields)
{
    QStringList want{QStringLiteral("ID"), QStringLiteral("Memo")};
    ASSERT_EQ(myFields(), want);
    for (int round = 1; round <= 5; ++round) {
        TFieldDefs fields;
        for (const QString& name : want) {
            const bool text = name == QLatin1String("Memo");
            fields.Add(name, text ? ftString : ftInteger, text ? 40 : 0);
        }
        const QString added = QStringLiteral("Extra%1").arg(round);
        fields.Add(added, ftInteger);
        TableRestructure r;
        r.fields = fields;
        ASSERT_TRUE(restructureTable(*theirs_, QStringLiteral("Req"), r));
        want.append(added);
        ASSERT_EQ(myFields(), want) << "round " << round;
    }
}

TEST_F(PgStructureNoticeTest, AQueryRunAgainAfterAnotherProgramsChangeHasTheColumnsNewType)
{
    // The same text run again is prepared on the server, and its columns
    // are known by table and position: a change of a column's type in place
    // keeps both, and only the notice tells that what is known is stale.
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Mine"));
    q.SetSQL(QStringLiteral("SELECT ID, Memo FROM Req WHERE ID = :ID"));
    const auto memoField = [&q] {
        q.Close();
        q.FieldDefs().Clear();
        q.ParamByName(QStringLiteral("ID")).SetValue(1);
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("kept"));
        const TFieldDef& d = q.FieldDefs().Items(q.FieldDefs().IndexOf(QStringLiteral("Memo")));
        return std::pair{d.DataType(), d.Size()};
    };
    ASSERT_EQ(memoField(), std::pair(ftString, 40));
    ASSERT_EQ(memoField(), std::pair(ftString, 40));
    theirs_->connection().exec(QStringLiteral("ALTER TABLE Req ALTER COLUMN Memo TYPE VARCHAR(80)"));
    EXPECT_EQ(memoField(), std::pair(ftString, 80));
    theirs_->connection().exec(QStringLiteral("ALTER TABLE Req ALTER COLUMN Memo TYPE TEXT"));
    EXPECT_EQ(memoField().first, ftMemo);
}

TEST_F(PgStructureNoticeTest, AnOpenThatBeginsBeforeTheNoticeArrivesReadsTheNewStructure)
{
    // Another program holds the table exclusively, changes it, commits and
    // lets the table go, all in one trip; my open starts at once, mostly
    // before the notice reaches my program. Many rounds make sure that
    // case is met.
    qint64 tableKey = 0;
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Mine"));
        t.SetTableName(QStringLiteral("Req"));
        t.Open();
        const qint64 pid = run(mine_->connection(), QStringLiteral("SELECT pg_backend_pid()")).stmt->int64(0);
        tableKey = scalar(QStringLiteral("SELECT classid::bigint FROM pg_locks WHERE locktype = 'advisory' "
                                         "AND objid = 0 AND pid = ?"),
                          {pid})
                       .toLongLong();
    }
    ASSERT_NE(tableKey, 0);
    PGconn* other = rawConnection();
    ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
    const auto exec = [other](const QByteArray& sql) {
        PGresult* r = PQexec(other, sql.constData());
        const ExecStatusType st = PQresultStatus(r);
        EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << PQerrorMessage(other);
        PQclear(r);
    };
    QStringList want{QStringLiteral("ID"), QStringLiteral("Memo")};
    for (int round = 1; round <= 30; ++round) {
        ASSERT_EQ(myFields(), want);
        const QByteArray key = QByteArray::number(tableKey);
        exec("SELECT pg_advisory_lock(" + key + ", 0)");
        const QByteArray column = "extra" + QByteArray::number(round);
        exec("BEGIN; ALTER TABLE req ADD COLUMN " + column + " INTEGER; "
             "SELECT pg_notify('kest_structure', current_schema()); COMMIT; SELECT pg_advisory_unlock(" + key + ", 0)");
        want.append(QString::fromLatin1(column));
        ASSERT_EQ(myFields(), want) << "round " << round;
    }
    PQfinish(other);
}

TEST_F(PgStructureNoticeTest, AStructureChangeRolledBackIsForgottenAgain)
{
    mine_->StartTransaction();
    mine_->connection().exec(QStringLiteral("ALTER TABLE Req ADD COLUMN Extra INTEGER"));
    EXPECT_EQ(myFields().size(), 3);
    mine_->Rollback();
    EXPECT_EQ(myFields(), (QStringList{QStringLiteral("ID"), QStringLiteral("Memo")}));
}

TEST_F(PgStructureNoticeTest, ChangesInAnotherSchemaOnTheSameServerAreNotHeard)
{
    // Another database of the system kept on the same server changes its
    // own tables; this one's catalogue stays as it is, and opens keep working.
    auto stranger = connect();
    stranger->exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1_other").arg(schema_));
    stranger->exec(QStringLiteral("SET search_path TO %1_other").arg(schema_));
    // Made from this schema, the new one's notice was this schema's; it is
    // heard by the open's trip at the latest.
    ASSERT_EQ(myFields().size(), 2);
    const qint64 heard = mine_->connection().heardSchemaVersion();
    stranger->exec(QStringLiteral("CREATE TABLE Elsewhere (ID INTEGER)"));
    EXPECT_EQ(myFields().size(), 2);
    EXPECT_FALSE(mine_->connection().structureChangedSince(heard));
    stranger->exec(QStringLiteral("DROP SCHEMA %1_other CASCADE").arg(schema_));
}

TEST_F(PgStructureNoticeTest, AChangeMadeWithAnotherToolIsSeenWithinSeconds)
{
    // Such a change sends no notice; the catalogue is read again after a while.
    ASSERT_EQ(myFields().size(), 2);
    PGconn* other = rawConnection();
    ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
    PGresult* r = PQexec(other, "ALTER TABLE req ADD COLUMN added_elsewhere INTEGER");
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(other);
    PQclear(r);
    PQfinish(other);
    QThread::msleep(2100);
    EXPECT_EQ(myFields(), (QStringList{QStringLiteral("ID"), QStringLiteral("Memo"), QStringLiteral("added_elsewhere")}));
}
