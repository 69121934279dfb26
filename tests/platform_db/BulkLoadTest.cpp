// Bulk appends (the upload): every value arrives exactly as given, whatever
// it holds, numbering continues after the loaded rows, and a refused row
// leaves nothing of the load behind, also inside the caller's transaction,
// and the server's planner knows the loaded table at once.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/BulkLoad.h"
#include "platform/db/Field.h"
#include "platform/db/TransactionGuard.h"

#include <QDate>
#include <QDateTime>

using namespace kest::test;
namespace errc = kest::db::errc;

namespace {

class BulkLoad : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        createTable("Up", {{"ID", ftAutoInc, 0, true}, {"Name", ftString, 40}, {"Notes", ftMemo}, {"Qty", ftSmallint},
                           {"Done", ftBoolean}, {"Cost", ftCurrency}, {"Due", ftDate}, {"At", ftDateTime}, {"Data", ftBlob}},
                    {{"", "ID", ixPrimary}});
    }
    const QStringList columns{"ID", "Name", "Notes", "Qty", "Done", "Cost", "Due", "At", "Data"};

    // Appends the rows; the number appended.
    qint64 load(const QList<QVariantList>& rows)
    {
        int i = 0;
        return kest::db::bulkAppend(*db_, "Up", columns, [&](QVariantList& row) {
            if (i == rows.size()) {
                return false;
            }
            row = rows[i++];
            return true;
        });
    }
    static QVariantList plain(int id) { return {id, QString("row %1").arg(id), QVariant(), 1, false, 0.5, QVariant(), QVariant(), QVariant()}; }
};

KEST_ON_EVERY_DRIVER(BulkLoad);

TEST_P(BulkLoad, ValuesArriveExactlyAndNumbersContinueAfterThem)
{
    const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 58, 120));
    const QList<QVariantList> special{
        {1, "it's a \"quote\"", "line one\r\nline two\ttabbed", -32768, true, -1234567.8912, QDate(1899, 12, 30), at,
         QByteArray("\x00\x01\\\xff\t\n", 6)},
        {2, "x'); DROP TABLE Up; --", "back\\slash and \\N and \\.", 0, false, 0.0, QDate(2100, 1, 1), QVariant(), QByteArray()},
        {3, "\\N", "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {4, "Grüße ½", QString("long memo ").repeated(3000), 32767, false, 0.01, QVariant(), QVariant(), QByteArray(70000, 'z')},
    };
    QList<QVariantList> rows = special;
    for (int id = 10; id < 1500; ++id) {
        rows.append(plain(id));
    }
    EXPECT_EQ(load(rows), rows.size());

    TTable& t = open("Up");
    EXPECT_EQ(t.RecordCount(), rows.size());
    for (const QVariantList& want : special) {
        ASSERT_TRUE(t.FindKey({want[0]}));
        for (int i = 1; i < columns.size(); ++i) {
            const QVariant got = t.FieldByName(columns[i])->Value();
            EXPECT_EQ(got.isValid(), want[i].isValid()) << columns[i].toStdString() << " of row " << want[0].toInt();
            if (want[i].isValid()) {
                EXPECT_EQ(got.toString(), want[i].toString()) << columns[i].toStdString() << " of row " << want[0].toInt();
            }
        }
    }
    // New records are numbered after the highest number loaded.
    t.Append();
    t.FieldByName("Name")->SetAsString("new");
    t.Post();
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 1500);
}

// A table just loaded is read at once by clients whose statements stay
// prepared: without statistics the server prices every range on it as a
// third of the table, and keeps plans made for that.
TEST_P(BulkLoad, LoadedTableHasItsPlannerStatistics)
{
    if (isStandard()) {
        GTEST_SKIP() << "the standard driver's planner keeps no statistics of its own";
    }
    QList<QVariantList> rows;
    for (int id = 1; id <= 2000; ++id) {
        rows.append(plain(id));
    }
    load(rows);
    auto s = db_->connection().prepare(
        QStringLiteral("SELECT c.reltuples, (SELECT COUNT(*) FROM pg_stats p WHERE p.schemaname = current_schema() "
                       "AND p.tablename = 'up' AND p.attname = 'id') FROM pg_class c WHERE c.oid = to_regclass('up')"));
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->real(0), 2000.0);
    EXPECT_EQ(s->int64(1), 1);
}

TEST_P(BulkLoad, RefusedRowKeepsNothingOfTheLoad)
{
    struct Case {
        const char* name;
        QVariantList bad;
        int code;
    };
    const Case cases[] = {
        {"number taken before the load", plain(1), errc::KeyViolation},
        {"text longer than the field", {7, QString(41, 'x'), QVariant(), 1, false, 0.5, QVariant(), QVariant(), QVariant()}, errc::ValueTooLong},
        {"too few values", {8, "short"}, errc::EngineError},
    };
    load({plain(1)});
    for (const Case& c : cases) {
        // Inside the caller's transaction: the load goes, the earlier write stays.
        kest::db::TransactionGuard tx(*db_);
        load({plain(100)});
        expectEngineError(c.code, [&] { load({plain(3), plain(2 + 1000), c.bad, plain(4)}); });
        tx.commit();
        TTable& t = open("Up");
        EXPECT_EQ(column(t, "ID"), QStringList({"1", "100"})) << c.name;
        t.Close();
        TTable& again = open("Up");
        ASSERT_TRUE(again.FindKey({100}));
        again.Delete();
    }
}

} // namespace
