/*
 * Exercises TQuorUniqueID, which gives a table's inserted record the next number and picks another
 * if that one is taken by the time the record is posted. The tests insert through an attached
 * table, read the number, then post or cancel. The program-wide SQLMode switch selects between two
 * ways of numbering, and a second database on the same folder plays another client.
 */
#include "tests/support/ScratchDatabase.h"
#include "platform/db/Field.h"

#include "data/tables/QuorUniqueID.h"
#include "data/settings/StartupGlobals.h"

#include "platform/db/DBErrors.h"
#include "platform/db/TransactionGuard.h"

namespace {

using kest::test::column;
using kest::test::expectEngineError;

namespace errc = kest::db::errc;

// Notes numbered per work request (WR), with a unique title besides the key.
class RecordID : public kest::test::ScratchDatabase {
protected:
    RecordID()
    {
        // The key is the pair, so two work requests may both have a note 1. ByNote orders the
        // notes by number alone, and ByTitle adds a second unique key that a post can clash with.
        createTable(QStringLiteral("Notes"),
                    {{"WR", ftInteger, 0, true}, {"NoteId", ftInteger, 0, true}, {"Title", ftString, 20}},
                    {{"", "WR;NoteId", ixPrimary | ixUnique},
                     {"ByNote", "NoteId", TIndexOptions()},
                     {"ByTitle", "Title", ixUnique}});
        second_.SetDatabaseName(QStringLiteral("Other"));
        second_.SetDirectory(folder_.path());
        second_.Open();
    }
    ~RecordID() override
    {
        // SQLMode is program-wide and would otherwise carry over into the next test.
        programState().SQLMode = false;
        // The tables go first: some are open on second_, and ids_, a member of this class, would
        // otherwise be destroyed before the base class's tables.
        tables_.clear();
        second_.Close();
    }

    // An open table numbered by a fresh TQuorUniqueID (both owned by the fixture).
    TTable& numbered(const QString& database = QStringLiteral("Work"), bool negative = false)
    {
        TTable& t = table(QStringLiteral("Notes"), database);
        // Held by pointer so that each object keeps its address when the vector grows. The newest
        // one, ids_.back(), belongs to the table returned last.
        ids_.push_back(std::make_unique<TQuorUniqueID>());
        TQuorUniqueID& id = *ids_.back();
        id.IDFieldName = QStringLiteral("NoteId");
        id.IDIndexName = QStringLiteral("ByNote");
        id.SetNegativeID(negative);
        id.SetDataset(&t);
        t.Open();
        return t;
    }
    // Leaves the record unposted, with NoteId left to the attached object, so callers can look at
    // the number before they post or cancel. Without a title the field stays unset, and untitled
    // notes do not clash in ByTitle.
    static void insert(TTable& t, int wr, const QString& title = QString())
    {
        t.Insert();
        t.FieldByName("WR")->SetAsInteger(wr);
        if (!title.isEmpty()) {
            t.FieldByName("Title")->SetAsString(title);
        }
    }

    TDatabase second_;
    std::vector<std::unique_ptr<TQuorUniqueID>> ids_;
};

TEST_F(RecordID, NextNumberFollowsTheHighestOrLowestInUse)
{
    struct Case {
        const char* name;
        bool sqlMode;
        bool negative;
        QList<int> existing;
        int expected;
    } cases[] = {
        {"empty table up", false, false, {}, 1},
        {"empty table down", false, true, {}, -1},
        {"after highest", false, false, {3, 7, 5}, 8},
        {"below lowest", false, true, {-2, -9}, -10},
        {"sql: empty table", true, false, {}, 1},
        {"sql: after highest", true, false, {4, 11}, 12},
        {"sql: below lowest", true, true, {-4, -1}, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so the rows of the case before have to go first.
        table(QStringLiteral("Notes")).EmptyTable();
        QList<QVariantList> rows;
        for (int n : c.existing) {
            rows.append({1, n});
        }
        fill(QStringLiteral("Notes"), rows);
        programState().SQLMode = c.sqlMode;
        TTable& t = numbered(QStringLiteral("Work"), c.negative);
        insert(t, 1);
        // Gaps are not filled: 3, 7, 5 gives 7 + 1 = 8 although 4 and 6 are free. Counting down,
        // -2 and -9 give -9 - 1 = -10.
        EXPECT_EQ(t.FieldByName("NoteId")->AsInteger(), c.expected);
        t.Post();
        t.Close();
    }
}

TEST_F(RecordID, TwoClientsTakingTheSameNumberBothPost)
{
    for (bool sql : {false, true}) {
        SCOPED_TRACE(sql ? "sql" : "table");
        programState().SQLMode = sql;
        table(QStringLiteral("Notes")).EmptyTable();
        fill(QStringLiteral("Notes"), {{1, 1}});
        TTable& a = numbered(QStringLiteral("Work"));
        TTable& b = numbered(QStringLiteral("Other"));
        insert(a, 1);
        insert(b, 1);
        // Neither record is posted yet, so both clients see 1 as the highest number and take 2.
        ASSERT_EQ(a.FieldByName("NoteId")->AsInteger(), 2);
        ASSERT_EQ(b.FieldByName("NoteId")->AsInteger(), 2);
        a.Post();
        // The key (1, 2) now belongs to a's record, so this post has to move b on to 3 without an
        // error reaching the caller.
        b.Post();
        EXPECT_EQ(b.FieldByName("NoteId")->AsInteger(), 3);
        // NextID() agrees with the number b was finally posted with.
        EXPECT_EQ(ids_.back()->NextID(), 3);
        a.Refresh();
        EXPECT_EQ(column(a, "NoteId"), QStringList({"1", "2", "3"}));
        a.Close();
        b.Close();
    }
}

TEST_F(RecordID, OtherPostFailuresAreNotRetried)
{
    fill(QStringLiteral("Notes"), {{1, 1, "taken"}});
    TTable& t = numbered();
    // A clash on another unique key is the user's to resolve.
    insert(t, 1, QStringLiteral("taken"));
    expectEngineError(errc::KeyViolation, [&] { t.Post(); });
    // Still the number taken at the insert. The key (1, 2) was free, so a higher number could not
    // have settled the clash over the title.
    EXPECT_EQ(t.FieldByName("NoteId")->AsInteger(), 2);
    t.Cancel();
    // A missing required value fails at once.
    t.Insert();
    expectEngineError(errc::RequiredField, [&] { t.Post(); });
    // The cancelled record used up nothing, so 2 is given again.
    EXPECT_EQ(t.FieldByName("NoteId")->AsInteger(), 2);
    t.Cancel();
}

TEST_F(RecordID, StaleNumberMovesPastEveryNumberInUse)
{
    TTable& late = numbered(QStringLiteral("Other"));
    insert(late, 1);
    ASSERT_EQ(late.FieldByName("NoteId")->AsInteger(), 1);
    // Meanwhile another client used far more numbers than one post retries.
    QList<QVariantList> rows;
    // Together these rows occupy 1 to MaxRetries + 5, including the 1 that late already holds.
    for (int n = 1; n <= TQuorUniqueID::MaxRetries + 5; ++n) {
        rows.append({1, n});
    }
    fill(QStringLiteral("Notes"), rows);
    late.Post();
    // Exactly one past the highest number in use. Trying 2, 3, 4 and so on would run out of
    // retries before getting there.
    EXPECT_EQ(late.FieldByName("NoteId")->AsInteger(), TQuorUniqueID::MaxRetries + 6);
}

TEST_F(RecordID, RetryIsBounded)
{
    // Numbered per work request while the key holds the number alone: the
    // numbers of work request 1 keep clashing with those of work request 2,
    // more of them than the retries of one post reach.
    programState().SQLMode = true;
    createTable(QStringLiteral("Parent"), {{"WR", ftInteger}}, {{"", "WR", ixPrimary | ixUnique}});
    createTable(QStringLiteral("Loose"), {{"WR", ftInteger}, {"NoteId", ftInteger}},
                {{"", "NoteId", ixPrimary | ixUnique}});
    fill(QStringLiteral("Parent"), {{1}, {2}});
    // The retries leap 1, 2, 3 and so on, which adds up to MaxRetries * (MaxRetries + 1) / 2. With
    // 3 retries, for example, the numbers tried would be 1, 2, 4 and 7, while 1 to 16 are taken,
    // so the last try still clashes.
    constexpr int taken = TQuorUniqueID::MaxRetries * (TQuorUniqueID::MaxRetries + 1) / 2 + 10;
    QList<QVariantList> rows;
    for (int n = 1; n <= taken; ++n) {
        rows.append({2, n});
    }
    {
        kest::db::TransactionGuard once(*db_);
        fill(QStringLiteral("Loose"), rows);
        once.commit();
    }
    TTable& parent = table(QStringLiteral("Parent"));
    // Opens on its first record, work request 1, which is the one the new note is numbered for.
    parent.Open();
    TTable& t = table(QStringLiteral("Loose"));
    TQuorUniqueID id;
    id.IDFieldName = QStringLiteral("NoteId");
    id.MasterFieldName = QStringLiteral("WR");
    id.MasterTable = &parent;
    id.SetDataset(&t);
    t.Open();
    t.Insert();
    t.FieldByName("WR")->SetAsInteger(1);
    // Work request 1 has no rows in Loose, so its numbering starts at 1 even though work request 2
    // already uses that number.
    EXPECT_EQ(t.FieldByName("NoteId")->AsInteger(), 1);
    expectEngineError(errc::KeyViolation, [&] { t.Post(); });
    // Each clash leapt one number further than the one before.
    EXPECT_EQ(t.FieldByName("NoteId")->AsInteger(), 1 + TQuorUniqueID::MaxRetries * (TQuorUniqueID::MaxRetries + 1) / 2);
    t.Cancel();
}

TEST_F(RecordID, NumberingPerParentRecord)
{
    fill(QStringLiteral("Notes"), {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}});
    // A table limited to one work request's notes numbers among them; the
    // primary index (WR;NoteId) puts the numbered field last within the range.
    TTable& t = numbered();
    // ByNote would order the notes of all work requests together. With both index names empty, the
    // range applies to the primary index.
    ids_.back()->IDIndexName = QString();
    t.SetIndexName(QString());
    t.SetRange({1}, {1});
    insert(t, 1);
    // One past the 2 of work request 1. The 3 of work request 2 lies outside the range; counting
    // it would give 4.
    EXPECT_EQ(t.FieldByName("NoteId")->AsInteger(), 3);
    t.Cancel();
}

TEST_F(RecordID, SqlModeNumbersPerParentRecord)
{
    programState().SQLMode = true;
    createTable(QStringLiteral("Parent"), {{"WR", ftInteger}}, {{"", "WR", ixPrimary | ixUnique}});
    fill(QStringLiteral("Notes"), {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}});
    TTable& parent = table(QStringLiteral("Parent"));
    parent.Open();
    TTable& t = numbered();
    TQuorUniqueID& id = *ids_.back();
    id.MasterFieldName = QStringLiteral("WR");
    // Numbering now follows the parent's current record, so the state of parent at each insert
    // below decides the result.
    id.MasterTable = &parent;

    // A new work request (no ID yet) numbers its first note 1 without a query.
    parent.Insert();
    insert(t, 1);
    // Notes already holds numbers up to 3, so 1 shows that the other work requests' notes were not
    // counted.
    EXPECT_EQ(t.FieldByName("NoteId")->AsInteger(), 1);
    t.Cancel();
    parent.Cancel();

    parent.Insert();
    parent.FieldByName("WR")->SetAsInteger(1);
    // Once posted, work request 1 is the parent's current record and its existing notes 1 and 2
    // count.
    parent.Post();
    insert(t, 1);
    // The highest number of work request 1 is 2, which gives 3; numbering over the whole table
    // would give 4.
    EXPECT_EQ(t.FieldByName("NoteId")->AsInteger(), 3);
    t.Cancel();
}

} // namespace
