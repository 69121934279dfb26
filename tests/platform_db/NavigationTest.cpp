// Moving through tables: index orders with nulls, case and direction,
// ranges and key searches on composite keys, locate, bookmarks, and walks
// longer than the cursor's row window.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/BulkLoad.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <functional>
#include <random>

using namespace kest::test;
namespace errc = kest::db::errc;

namespace {

class Navigation : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        createTable("Req", {{"ID", ftInteger}, {"Status", ftString, 10}, {"Owner", ftString, 10}, {"Pri", ftSmallint}},
                    {{"", "ID", ixPrimary}, {"ByStatus", "Status;Owner", ixCaseInsensitive}, {"ByPri", "Pri", ixDescending}});
        fill("Req", {{1, "Open", "alice", 1}, {2, "Open", QVariant(), 2}, {3, "Closed", "bob", 1},
                     {4, "open", "Bob", 3}, {5, "Open", "carol", 2}, {6, "Hold", QVariant(), QVariant()}});
    }
    static int id(TTable& t) { return t.FieldByName("ID")->AsInteger(); }
};

KEST_ON_EVERY_DRIVER(Navigation);

TEST_P(Navigation, IndexOrdersPutNullsFirstAndFoldCaseWhereDeclared)
{
    struct Case {
        const char* index;
        QStringList ids;
    };
    const Case cases[] = {
        {"", {"1", "2", "3", "4", "5", "6"}},
        {"ByStatus", {"3", "6", "2", "1", "4", "5"}},
        {"ByPri", {"4", "2", "5", "1", "3", "6"}},   // descending: nulls last
    };
    for (const Case& c : cases) {
        TTable& t = open("Req", c.index);
        EXPECT_EQ(column(t, "ID"), c.ids) << c.index;
        // Backwards gives the reverse.
        QStringList back;
        for (t.Last(); !t.Bof(); t.Prior()) {
            back.prepend(t.FieldByName("ID")->AsString());
        }
        EXPECT_EQ(back, c.ids) << c.index;
    }
}

// A page read given the fields it needs reads those, the index's and the
// one matched; every other field's column is null where it stands, so a
// request's long texts are not read for a list of its short ones.
TEST_P(Navigation, APageReadGivenItsFieldsLeavesTheOthersNull)
{
    TTable& t = open("Req", "ByStatus");
    // The columns of the first row read (Closed, bob: request 3), by field number from 1.
    auto firstRow = [](auto read) {
        QVariantList row;
        read([&row](const kest::db::Statement& r, int index) {
            if (index == 0) {
                for (int column = 1; column <= 4; ++column) {
                    row << r.value(column, column == 2 || column == 3 ? ftString : ftInteger);
                }
            }
        });
        return row;
    };
    const QVariant null;
    struct Case {
        const char* name;
        std::function<void(const TTable::RecordVisitor&)> read;
        QVariantList row;
    };
    const Case cases[] = {
        {"every field", [&t](const TTable::RecordVisitor& v) { t.ReadRecords(1, 2, v); }, {3, "Closed", "bob", 1}},
        {"a page, one field and the index's",
         [&t](const TTable::RecordVisitor& v) { t.ReadRecords(1, 2, v, {"Pri"}); }, {null, "Closed", "bob", 1}},
        {"by value, the matched field too",
         [&t](const TTable::RecordVisitor& v) { t.ReadRecordsWhereIn("ID", {3, 1}, v, {"Pri"}); },
         {3, "Closed", "bob", 1}},
        {"by value, a name that is no field",
         [&t](const TTable::RecordVisitor& v) { t.ReadRecordsWhereIn("ID", {3}, v, {"NoSuchField"}); },
         {3, "Closed", "bob", null}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstRow(c.read), c.row);
    }
    // The table stays where it was, showing all of its record.
    EXPECT_EQ(id(t), 3);
    EXPECT_EQ(t.FieldByName("Pri")->AsInteger(), 1);
}

TEST_P(Navigation, BofEofMoveByRecNoAndRecordCount)
{
    TTable& t = open("Req", "ByStatus");
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.RecNo(), 1);
    t.Prior();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(id(t), 3);
    EXPECT_EQ(t.MoveBy(10), 5);
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(id(t), 5);
    EXPECT_EQ(t.MoveBy(-3), -3);
    EXPECT_EQ(id(t), 2);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(t.RecordCount(), 6);
    t.SetRecNo(5);
    EXPECT_EQ(id(t), 4);
    t.Last();
    EXPECT_EQ(t.RecNo(), 6);
}

TEST_P(Navigation, RangesOnPartialAndFullCompositeKeys)
{
    struct Case {
        const char* name;
        QVariantList start, end;
        QStringList ids;
    };
    const Case cases[] = {
        {"one status, any case", {"OPEN"}, {"open"}, {"2", "1", "4", "5"}},
        {"span of statuses", {"Hold"}, {"Open"}, {"6", "2", "1", "4", "5"}},
        {"full key with blank owner", {"Open", QVariant()}, {"Open", QVariant()}, {"2"}},
        {"owners from alice to bob", {"Open", "alice"}, {"Open", "BOB"}, {"1", "4"}},
        {"nothing", {"Zed"}, {"Zed"}, {}},
    };
    TTable& t = open("Req", "ByStatus");
    for (const Case& c : cases) {
        t.SetRange(c.start, c.end);
        EXPECT_EQ(column(t, "ID"), c.ids) << c.name;
        EXPECT_EQ(t.RecordCount(), c.ids.size()) << c.name;
    }
    t.SetRange({"Open"}, {"Open"});
    t.Last();
    EXPECT_EQ(t.RecNo(), 4);
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 6);
    // The range set key by key, as a caller assigning fields does.
    t.SetRangeStart();
    t.FieldByName("Status")->SetAsString("Closed");
    t.SetRangeEnd();
    t.FieldByName("Status")->SetAsString("Hold");
    t.ApplyRange();
    EXPECT_EQ(column(t, "ID"), QStringList({"3", "6"}));
}

TEST_P(Navigation, FindKeyWithBlankPartsAndFindNearest)
{
    TTable& t = open("Req", "ByStatus");
    struct Case {
        const char* name;
        QVariantList key;
        bool found;
        int id;
    };
    const Case cases[] = {
        {"blank owner as empty text", {"Open", ""}, true, 2},
        {"blank owner as null", {"Hold", QVariant()}, true, 6},
        {"case ignored", {"OPEN", "bob"}, true, 4},
        {"partial key", {"open"}, true, 2},
        {"missing key keeps position", {"Nope"}, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.FindKey(c.key), c.found) << c.name;
        EXPECT_EQ(id(t), c.id) << c.name;
    }
    t.FindNearest({"I"});
    EXPECT_EQ(id(t), 2);
    EXPECT_EQ(t.RecNo(), 3);
    t.FindNearest({"Zzz"});
    EXPECT_EQ(id(t), 5);
    t.SetIndexName("");
    EXPECT_TRUE(t.FindKey({3}));
    EXPECT_EQ(t.FieldByName("Owner")->AsString(), "bob");
}

// A list people read: letter case aside and an accented letter beside its
// plain one, the same on every driver (SQLite's case-insensitive indexes
// put accented letters after z); keys in other letters still find their rows.
TEST_P(Navigation, AlphabeticalTextOrdersAccentsBesideTheirLettersOnEveryDriver)
{
    createTable("Names", {{"Name", ftString, 20}, {"Flag", ftSmallint}},
                {{"", "Name", ixPrimary | ixUnique | ixCaseInsensitive}, {"ByFlag", "Flag;Name", ixCaseInsensitive}});
    fill("Names",
         {{"zoë", 0},
          {"élodie", 0},
          {"ELARSEN", 0},
          {"aharris2", 1},
          {"AHARRIS", 0},
          {"Ärger", 0},
          {"api", 0},
          {"Bea", 1},
          {"FSILVA", 0}});
    TTable& t = open("Names");
    t.SetAlphabeticalText(true);
    const QStringList alphabetical{"AHARRIS", "aharris2", "api", "Ärger", "Bea", "ELARSEN", "élodie", "FSILVA", "zoë"};
    EXPECT_EQ(column(t, "Name"), alphabetical);
    QStringList back;
    for (t.Last(); !t.Bof(); t.Prior()) {
        back.prepend(t.FieldByName("Name")->AsString());
    }
    EXPECT_EQ(back, alphabetical);

    struct Case {
        const char* name;
        QVariantList key;
        bool found;
        QString at;
    };
    const Case cases[] = {
        {"other letter case", {"fSilva"}, true, "FSILVA"},
        {"an accent is no other case", {"elodie"}, false, "FSILVA"},
        {"other case, digits after", {"AHARRIS2"}, true, "aharris2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.FindKey(c.key), c.found) << c.name;
        EXPECT_EQ(t.FieldByName("Name")->AsString(), c.at) << c.name;
    }
    t.FindNearest({"E"});
    EXPECT_EQ(t.FieldByName("Name")->AsString(), "ELARSEN");
    t.FindNearest({"ELB"});
    EXPECT_EQ(t.FieldByName("Name")->AsString(), "élodie");

    // An index led by a number keeps its ranges; the text after it reads
    // alphabetically within them.
    t.SetIndexName("ByFlag");
    t.SetRange({0}, {0});
    EXPECT_EQ(column(t, "Name"), QStringList({"AHARRIS", "api", "Ärger", "ELARSEN", "élodie", "FSILVA", "zoë"}));
}

// Texts the alphabetical order takes for one (an invisible character, a
// letter's case, an accent) are one key only where the table's index says
// so: FindKey, Locate and a range of one key land on the row asked for,
// even when the other sorts first, and on the stored row when the index
// holds the two as one key.
TEST_P(Navigation, AlphabeticalTextFindsKeysByTheIndexEquality)
{
    struct Case {
        const char* name;
        QString first; // stored first, so it sorts before the other among equals
        QString asked;
    };
    const Case cases[] = {
        {"a zero-width space in the first", QStringLiteral("Z\u200BED"), QStringLiteral("ZED")},
        {"a zero-width space in the one asked", QStringLiteral("ZED"), QStringLiteral("Z\u200BED")},
        {"a soft hyphen", QStringLiteral("Z\u00ADED"), QStringLiteral("ZED")},
        {"an ASCII letter's case", QStringLiteral("zed"), QStringLiteral("ZED")},
        {"a letter's case beyond ASCII", QStringLiteral("éLI"), QStringLiteral("ÉLI")},
        {"an accent", QStringLiteral("ZÉD"), QStringLiteral("ZED")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Keys%1").arg(n++);
        createTable(name, {{"Name", ftString, 20}}, {{"", "Name", ixPrimary | ixUnique | ixCaseInsensitive}});
        fill(name, {{c.first}});
        TTable& t = open(name);
        // The index says whether the key asked for is a row of its own.
        bool apart = true;
        t.Append();
        t.FieldByName("Name")->SetAsString(c.asked);
        try {
            t.Post();
        } catch (const EDBEngineError& e) {
            ASSERT_EQ(e.ErrorCode(), errc::KeyViolation);
            t.Cancel();
            apart = false;
        }
        const QString found = apart ? c.asked : c.first;
        t.SetAlphabeticalText(true);

        t.First();
        EXPECT_TRUE(t.FindKey({c.asked}));
        EXPECT_EQ(t.FieldByName("Name")->AsString(), found) << "FindKey";
        t.First();
        EXPECT_TRUE(t.Locate("Name", c.asked, {loCaseInsensitive}));
        EXPECT_EQ(t.FieldByName("Name")->AsString(), found) << "Locate";
        t.SetRange({c.asked}, {c.asked});
        EXPECT_EQ(column(t, "Name"), QStringList{found}) << "a range of one key";
        t.CancelRange();
        if (apart) {
            EXPECT_TRUE(t.FindKey({c.first}));
            EXPECT_EQ(t.FieldByName("Name")->AsString(), c.first) << "the first by its own key";
        }
    }
}

TEST_P(Navigation, SwitchingIndexKeepsTheRecordAndEndsTheRange)
{
    TTable& t = open("Req");
    t.SetRange({2}, {5});
    ASSERT_TRUE(t.FindKey({4}));
    t.SetIndexName("ByStatus");
    EXPECT_EQ(id(t), 4);
    EXPECT_EQ(t.RecNo(), 5);
    EXPECT_EQ(t.RecordCount(), 6);
    t.SetIndexFieldNames("Owner;ID");
    EXPECT_EQ(id(t), 4);
    EXPECT_EQ(column(t, "ID"), QStringList({"2", "6", "4", "1", "3", "5"}));
}

TEST_P(Navigation, LocateWithOptions)
{
    TTable& t = open("Req");
    struct Case {
        const char* fields;
        QVariant values;
        TLocateOptions options;
        bool found;
        int id;
    };
    const Case cases[] = {
        {"Owner", "Bob", {}, true, 4},
        {"Owner", "BOB", loCaseInsensitive, true, 3},
        {"Owner", "ca", loPartialKey, true, 5},
        {"Owner", "CA", loPartialKey, false, 5},
        {"Status;Pri", QVariantList{"Open", 2}, {}, true, 2},
        {"Owner", QVariant(), {}, true, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.Locate(c.fields, c.values, c.options), c.found) << c.fields;
        EXPECT_EQ(id(t), c.id) << c.fields;
    }
}

TEST_P(Navigation, BookmarksSurviveRefreshAndOtherCursorsWrites)
{
    TTable& t = open("Req", "ByStatus");
    ASSERT_TRUE(t.FindKey({"open", "bob"}));
    const TBookmark mark = t.GetBookmark();
    ASSERT_TRUE(t.FindKey({"Closed"}));
    const TBookmark doomed = t.GetBookmark();

    TTable& other = open("Req");
    other.Insert();
    other.FieldByName("ID")->SetAsInteger(7);
    other.FieldByName("Status")->SetAsString("Aaa");
    other.Post();
    ASSERT_TRUE(other.FindKey({3}));
    other.Delete();

    t.Refresh();
    t.GotoBookmark(mark);
    EXPECT_EQ(id(t), 4);
    EXPECT_EQ(t.RecNo(), 5);
    EXPECT_FALSE(t.BookmarkValid(doomed));
    expectEngineError(errc::RecordNotFound, [&] { t.GotoBookmark(doomed); });
    EXPECT_EQ(column(t, "ID"), QStringList({"7", "6", "2", "1", "4", "5"}));
}

TEST_P(Navigation, RefreshStaysOnTheRecordOrMovesToTheNextWhenItIsGone)
{
    TTable& t = open("Req");
    ASSERT_TRUE(t.FindKey({3}));
    TTable& other = open("Req");
    ASSERT_TRUE(other.FindKey({3}));
    other.Delete();
    t.Refresh();
    EXPECT_EQ(id(t), 4);
}

TEST_P(Navigation, ARangesCountFollowsTheProgramsOwnWritesAndIsMadeAgainAfterAnotherProgramsChange)
{
    TTable& t = open("Req", "ByStatus");
    t.SetRange({"Open"}, {"Open"});
    ASSERT_EQ(t.RecordCount(), 4);
    // A row written behind the engine's back (no change count tells of it):
    // a count the program keeps leaves it out until the count is made again.
    const auto tool = openAgain("Tool");
    tool->connection().exec(QStringLiteral("INSERT INTO Req (ID, Status) VALUES (8, 'Open')"));

    // The program's own writes move the kept count, each by what it did to the range.
    TTable& w = open("Req");
    const auto edit = [&w](int id, const char* field, const QVariant& value) {
        ASSERT_TRUE(w.FindKey({id}));
        w.Edit();
        w.FieldByName(field)->SetValue(value);
        w.Post();
    };
    const auto insert = [&w](int id, const char* status) {
        w.Insert();
        w.FieldByName("ID")->SetAsInteger(id);
        w.FieldByName("Status")->SetAsString(status);
        w.Post();
    };
    const struct {
        const char* name;
        std::function<void()> write;
        int count;
    } cases[] = {
        {"a closed request opened", [&] { edit(3, "Status", "open"); }, 5},
        {"an open request held", [&] { edit(1, "Status", "Hold"); }, 4},
        {"an owner changed inside the range", [&] { edit(2, "Owner", "dan"); }, 4},
        {"the status's case changed", [&] { edit(4, "Status", "OPEN"); }, 4},
        {"an open request added", [&] { insert(9, "Open"); }, 5},
        {"a request added outside the range", [&] { insert(10, "Zed"); }, 5},
        {"an open request deleted", [&] { ASSERT_TRUE(w.FindKey({5})); w.Delete(); }, 4},
        {"a held request deleted", [&] { ASSERT_TRUE(w.FindKey({6})); w.Delete(); }, 4},
    };
    for (const auto& c : cases) {
        c.write();
        EXPECT_EQ(t.RecordCount(), c.count) << c.name;
    }
    // A refresh keeps the count while no other program changed the table.
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), 4);

    // Another program's write through the engine counts the table: the
    // count is made again at the refresh and holds every row.
    TTable& theirs = table("Req", "Tool");
    theirs.Open();
    theirs.Insert();
    theirs.FieldByName("ID")->SetAsInteger(11);
    theirs.FieldByName("Status")->SetAsString("Open");
    theirs.Post();
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), 6);
    QStringList ids = column(t, "ID");
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(ids, QStringList({"2", "3", "4", "8", "9", "11"}));

    // A write undone by a rollback leaves the count as the table is.
    db_->StartTransaction();
    edit(1, "Status", "Open");
    EXPECT_EQ(t.RecordCount(), 7);
    db_->Rollback();
    EXPECT_EQ(t.RecordCount(), 6);
}

class LongTable : public DriverScratchDatabase {
protected:
    // ID is the table's first field: column 1 of a page read.
    static constexpr int kIdColumn = 1;
    static int id(TTable& t) { return t.FieldByName("ID")->AsInteger(); }

    // Table Many of Rows rows, IDs 1 to Rows, each in group ID mod 3 (Grp),
    // open in the order of its index ByGrp (Grp;ID); Indexes are its others.
    // Table Many of Rows rows, Grp blank but on every Every-th row, which is
    // in group 1 or 2 in turn; ranged up to group 1 in Grp;ID order, its
    // blanks come first and group 2 lies past the range's end.
    TTable& openMostlyBlank(int rows, int every)
    {
        createTable("Many", {{"ID", ftInteger}, {"Grp", ftSmallint}}, {{"", "ID", ixPrimary}, {"ByGrp", "Grp;ID", {}}});
        int next = 0;
        kest::db::bulkAppend(*db_, "Many", {"ID", "Grp"}, [&](QVariantList& row) {
            if (++next > rows) {
                return false;
            }
            row = {next, next % every != 0 ? QVariant() : QVariant(next % (2 * every) == 0 ? 2 : 1)};
            return true;
        });
        return open("Many");
    }

    // The IDs a page read gives, in their places; -1 where none came.
    static std::vector<int> page(TTable& t, int recNo, int count)
    {
        std::vector<int> ids(size_t(count), -1);
        const int n = t.ReadRecords(
            recNo, count, [&ids](const kest::db::Statement& r, int i) { ids.at(size_t(i)) = int(r.int64(kIdColumn)); });
        ids.resize(size_t(std::max(n, 0)));
        return ids;
    }

    TTable& openGrouped(int rows, QList<Index> indexes = {})
    {
        indexes.prepend({"ByGrp", "Grp;ID", {}});
        indexes.prepend({"", "ID", ixPrimary});
        createTable("Many", {{"ID", ftInteger}, {"Grp", ftSmallint}}, indexes);
        int next = 0;
        kest::db::bulkAppend(*db_, "Many", {"ID", "Grp"}, [&](QVariantList& row) {
            if (++next > rows) {
                return false;
            }
            row = {next, next % 3};
            return true;
        });
        TTable& t = open("Many");
        t.SetIndexName("ByGrp");
        return t;
    }

    // The ID at record RecNo of 3000 grouped rows in Grp;ID order: 3, 6, ...,
    // 3000, then 1, 4, ..., 2998, then 2, 5, ..., 2999. GroupZero rows are
    // in group 0 (1001 once ID 3001 joins it, at its end).
    static int groupedId(int recNo, int groupZero)
    {
        if (recNo <= groupZero) {
            return recNo <= 1000 ? 3 * recNo : 3001;
        }
        recNo -= groupZero;
        return recNo <= 1000 ? 3 * recNo - 2 : 3 * (recNo - 1000) - 1;
    }
};
KEST_ON_EVERY_DRIVER(LongTable);

TEST_P(LongTable, WalksBeyondTheRowWindowBothWays)
{
    TTable& t = openGrouped(3000, {{"GrpOnly", "Grp", {}}});
    int n = 0;
    int lastId = -1, lastGrp = -1;
    for (t.First(); !t.Eof(); t.Next()) {
        ++n;
        const int g = t.FieldByName("Grp")->AsInteger();
        const int id = t.FieldByName("ID")->AsInteger();
        ASSERT_TRUE(g > lastGrp || (g == lastGrp && id > lastId)) << n;
        lastGrp = g;
        lastId = id;
        if (n % 997 == 0) {
            ASSERT_EQ(t.RecNo(), n);
        }
    }
    EXPECT_EQ(n, 3000);
    int back = 0;
    for (t.Last(); !t.Bof(); t.Prior()) {
        ++back;
    }
    EXPECT_EQ(back, 3000);
    t.Last();
    EXPECT_EQ(t.MoveBy(-2500), -2500);
    EXPECT_EQ(t.RecNo(), 500);
    t.SetRecNo(1234);
    EXPECT_EQ(t.RecNo(), 1234);
    t.SetRange({1}, {1});
    EXPECT_EQ(t.RecordCount(), 1000);
    t.Last();
    EXPECT_EQ(t.RecNo(), 1000);
    t.CancelRange();

    // Continuing after a seek inside a run of equal keys must not skip the
    // rest of the run, forwards or backwards.
    t.SetIndexName("GrpOnly");
    ASSERT_TRUE(t.FindKey({1}));
    EXPECT_EQ(t.RecNo(), 1001);
    int inGroup = 0;
    while (!t.Eof() && t.FieldByName("Grp")->AsInteger() == 1) {
        ++inGroup;
        t.Next();
    }
    EXPECT_EQ(inGroup, 1000);
    ASSERT_TRUE(t.FindKey({1}));
    t.Prior();
    EXPECT_EQ(t.FieldByName("Grp")->AsInteger(), 0);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3000);
}

TEST_P(LongTable, AWalkInterruptedByQueriesReadsEveryRowOnceAndSeesWhatOthersCommittedMeanwhile)
{
    // A report looks up a note every few rows: each lookup ends the walk's
    // read, which goes on from its last row, and the rows after it are read
    // as they are then, not as they were when the interrupted read began.
    createTable("Many", {{"ID", ftInteger}, {"Grp", ftSmallint}}, {{"", "ID", ixPrimary}});
    constexpr int kRows = 700;
    int next = 0;
    kest::db::bulkAppend(*db_, "Many", {"ID", "Grp"}, [&](QVariantList& row) {
        if (++next > kRows) {
            return false;
        }
        row = {next, 0};
        return true;
    });
    auto otherProgram = openAgain("Other");
    TTable theirs;
    theirs.SetDatabaseName("Other");
    theirs.SetTableName("Many");
    theirs.Open();
    TQuery lookup;
    lookup.SetDatabaseName("Work");
    lookup.SetSQL("SELECT Grp FROM Many WHERE ID = :ID");
    // Short gaps as a report's lookups make, and long ones past the page
    // a read starts again with.
    const int gaps[] = {1, 1, 2, 5, 5, 5, 3, 40, 1, 150, 7, 2, 300};
    TTable& t = open("Many");
    QList<int> changed;
    int n = 0;
    int gap = 0;
    int sinceLookup = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        ++n;
        ASSERT_EQ(id(t), n);
        EXPECT_EQ(t.FieldByName("Grp")->AsInteger(), changed.contains(n) ? 1 : 0) << "row " << n;
        if (++sinceLookup < gaps[gap % std::size(gaps)]) {
            continue;
        }
        sinceLookup = 0;
        ++gap;
        lookup.Close();
        lookup.ParamByName("ID").SetValue(n);
        lookup.Open();
        // Another program changes a row a little ahead once the lookup is done.
        if (n + 2 <= kRows) {
            ASSERT_TRUE(theirs.FindKey({n + 2}));
            theirs.Edit();
            theirs.FieldByName("Grp")->SetAsInteger(1);
            theirs.Post();
            changed.append(n + 2);
        }
    }
    EXPECT_EQ(n, kRows);
}

TEST_P(LongTable, RecordNumbersAreReachedFromTheNearestKnownRow)
{
    TTable& t = openGrouped(3000);
    int groupZero = 1000;
    auto idAt = [&groupZero](int recNo) { return groupedId(recNo, groupZero); };
    struct Step {
        const char* name;
        int recNo;
    };
    // Each step starts where the one before left the cursor.
    const Step steps[] = {
        {"the last record, from the end", 3000},
        {"back from the last one", 2950},
        {"near the start", 40},
        {"the middle, nearer the start", 1500},
        {"a little further, from the row before", 1530},
        {"just before a known row", 1499},
        {"the first", 1},
        {"the last group from the end", 2001},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        t.SetRecNo(s.recNo);
        EXPECT_EQ(t.RecNo(), s.recNo);
        EXPECT_EQ(id(t), idAt(s.recNo));
    }
    // Back at a bookmarked row its number is known again, and correct.
    t.SetRecNo(1800);
    const TBookmark mark = t.GetBookmark();
    t.SetRecNo(200);
    t.GotoBookmark(mark);
    EXPECT_EQ(id(t), idAt(1800));
    EXPECT_EQ(t.RecNo(), 1800);
    // A write moves the numbers after it: none known before it is used.
    t.Append();
    t.FieldByName("ID")->SetValue(3001);
    t.FieldByName("Grp")->SetValue(0);
    t.Post();
    groupZero = 1001;
    for (int recNo : {1800, 1001, 3001, 1002}) {
        SCOPED_TRACE(recNo);
        t.SetRecNo(recNo);
        EXPECT_EQ(id(t), idAt(recNo));
    }
    t.SetRecNo(3002);
    EXPECT_EQ(id(t), idAt(1002));
}

TEST_P(LongTable, PagesAreReadFromKnownRowsAndLeaveTheCursorWhereItIs)
{
    TTable& t = openGrouped(3000);
    int groupZero = 1000;
    auto idAt = [&groupZero](int recNo) { return groupedId(recNo, groupZero); };
    auto page = [&t](int recNo, int count) { return LongTable::page(t, recNo, count); };
    t.SetRecNo(700);
    struct Step {
        const char* name;
        int recNo;
        int count;
        int rows;
    };
    // Each step starts from what the ones before left known.
    const Step steps[] = {
        {"the first page", 1, 16, 16},
        {"the next page, from the last row read", 16, 16, 16},
        {"the last page, backwards from the end", 2985, 16, 16},
        {"a page cut short by the end", 2990, 16, 11},
        {"the page before the last one, from the end", 2969, 16, 16},
        {"around the cursor's record", 695, 10, 10},
        {"far from every known row", 1700, 16, 16},
        {"past the end", 3001, 16, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const std::vector<int> ids = page(s.recNo, s.count);
        ASSERT_EQ(int(ids.size()), s.rows);
        for (int i = 0; i < s.rows; ++i) {
            ASSERT_EQ(ids[size_t(i)], idAt(s.recNo + i)) << i;
        }
        EXPECT_EQ(t.RecNo(), 700);
        EXPECT_EQ(id(t), idAt(700));
    }
    // A write moves the numbers after it: the rows known before it are not used.
    t.Append();
    t.FieldByName("ID")->SetValue(3001);
    t.FieldByName("Grp")->SetValue(0);
    t.Post();
    groupZero = 1001;
    for (int recNo : {17, 2969, 1001}) {
        SCOPED_TRACE(recNo);
        const std::vector<int> ids = page(recNo, 4);
        ASSERT_EQ(ids.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ids[size_t(i)], idAt(recNo + i)) << i;
        }
    }
    // Within a range the numbers count from the range's first record.
    t.SetRange({1}, {1});
    EXPECT_EQ(page(999, 5), (std::vector<int>{2995, 2998}));
}

TEST_P(LongTable, ARangeEndingAtAValueGivesItsBlanksLastWhenReadFromTheEnd)
{
    // 3000 rows, Grp blank for three in four.
    TTable& t = openMostlyBlank(3000, 4);
    t.SetIndexName("ByGrp");
    t.SetRange({}, {1});
    std::vector<int> inOrder; // the range's IDs in its order
    for (int i = 1; i <= 3000; ++i) {
        if (i % 4 != 0) {
            inOrder.push_back(i);
        }
    }
    for (int i = 4; i <= 3000; i += 8) {
        inOrder.push_back(i);
    }
    auto page = [&t](int recNo, int count) { return LongTable::page(t, recNo, count); };
    struct Step {
        const char* name;
        int recNo;
        int count;
    };
    // Each from a table that knows only its count, so the pages nearer the
    // end are read from there.
    const Step steps[] = {
        {"the last page, rows with a value only", 2616, 10},
        {"the last rows with a value and the last blanks", 2245, 10},
        {"blanks only, past every row with a value", 2000, 5},
        {"past the end", 2626, 5},
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            t.Refresh();
            ASSERT_EQ(t.RecordCount(), int(inOrder.size()));
            const size_t first = size_t(std::min<int>(s.recNo - 1, int(inOrder.size())));
            const size_t last = std::min(first + size_t(s.count), inOrder.size());
            EXPECT_EQ(page(s.recNo, s.count), std::vector<int>(inOrder.begin() + first, inOrder.begin() + last));
            // A page's ends are found again by their numbers, as is any row.
            for (const int recNo : {s.recNo, s.recNo + s.count - 1, s.recNo + 1}) {
                if (recNo <= int(inOrder.size())) {
                    t.SetRecNo(recNo);
                    EXPECT_EQ(id(t), inOrder[size_t(recNo - 1)]) << recNo;
                    EXPECT_EQ(t.RecNo(), recNo);
                }
            }
            t.Refresh();
            if (s.recNo <= int(inOrder.size())) {
                t.SetRecNo(s.recNo);
                EXPECT_EQ(id(t), inOrder[first]);
            }
        }
    };
    check("as made");
    // A blank row written through the table moves every number after the
    // blanks: the rows known before are not found by their old numbers.
    page(2616, 10);
    t.Append();
    t.FieldByName("ID")->SetValue(3001);
    t.Post();
    inOrder.insert(inOrder.begin() + 2250, 3001);
    t.SetRecNo(2616);
    EXPECT_EQ(id(t), inOrder[2615]);
    t.SetRecNo(2626);
    EXPECT_EQ(id(t), inOrder[2625]);
    check("after a write");
}

// With anchors every few rows, a far page or record number is walked to
// from the nearest anchor: every row still comes once, in its place, the
// blanks at the start of the range included, from whichever end, in any
// order, and after writes (this program's or another's) and a new order.
TEST_P(LongTable, FarRecordsAreReachedFromTheAnchorsOfTheCount)
{
    // 60 rows, Grp blank for two in three.
    TTable& t = openMostlyBlank(60, 3);
    t.SetAnchorSpacing(4);
    t.SetIndexName("ByGrp");
    t.SetRange({}, {1});
    // The range's IDs in its order, read by walking it.
    auto walked = [&t] {
        std::vector<int> ids;
        for (t.First(); !t.Eof(); t.Next()) {
            ids.push_back(id(t));
        }
        return ids;
    };
    auto page = [&t](int recNo, int count) { return LongTable::page(t, recNo, count); };
    auto check = [&](const char* when, const std::vector<int>& inOrder) {
        SCOPED_TRACE(when);
        ASSERT_EQ(walked(), inOrder);
        const int total = int(inOrder.size());
        std::vector<int> firsts;
        for (int recNo = 1; recNo <= total + 1; ++recNo) {
            firsts.push_back(recNo);
        }
        std::vector<int> fromTheEnd(firsts.rbegin(), firsts.rend());
        std::vector<int> shuffled = firsts;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        for (const auto& [name, order] : {std::pair{"first to last", firsts}, std::pair{"from the end", fromTheEnd},
                                          std::pair{"shuffled", shuffled}}) {
            SCOPED_TRACE(name);
            for (const int size : {1, 3, 5}) {
                // From a table that knows only its count and anchors.
                t.Refresh();
                ASSERT_EQ(t.RecordCount(), total);
                for (const int recNo : order) {
                    const size_t first = size_t(std::min(recNo - 1, total));
                    const size_t last = std::min(first + size_t(size), inOrder.size());
                    ASSERT_EQ(page(recNo, size), std::vector<int>(inOrder.begin() + first, inOrder.begin() + last))
                        << "page of " << size << " at " << recNo;
                }
            }
            t.Refresh();
            for (const int recNo : order) {
                if (recNo <= total) {
                    t.SetRecNo(recNo);
                    ASSERT_EQ(id(t), inOrder[size_t(recNo - 1)]) << recNo;
                    ASSERT_EQ(t.RecNo(), recNo);
                }
            }
        }
    };
    std::vector<int> inOrder;
    for (int i = 1; i <= 60; ++i) {
        if (i % 3 != 0) {
            inOrder.push_back(i);
        }
    }
    for (int i = 3; i <= 60; i += 6) {
        inOrder.push_back(i);
    }
    check("as made", inOrder);

    // A blank row written through the table moves every number after the blanks.
    page(30, 3);
    t.Append();
    t.FieldByName("ID")->SetValue(61);
    t.Post();
    inOrder.insert(inOrder.begin() + 40, 61);
    t.SetRecNo(45);
    EXPECT_EQ(id(t), inOrder[44]) << "the first far move after the write";
    check("after this program's write", inOrder);

    // Another program moves the first blank past the range and another
    // blank into group 1.
    auto otherProgram = openAgain("Other");
    TTable theirs;
    theirs.SetDatabaseName("Other");
    theirs.SetTableName("Many");
    theirs.Open();
    for (const auto& [row, group] : {std::pair{1, 2}, std::pair{10, 1}}) {
        ASSERT_TRUE(theirs.FindKey({row}));
        theirs.Edit();
        theirs.FieldByName("Grp")->SetValue(group);
        theirs.Post();
    }
    t.Refresh();
    inOrder.erase(inOrder.begin());
    inOrder.erase(std::find(inOrder.begin(), inOrder.end(), 10));
    inOrder.insert(std::find(inOrder.begin(), inOrder.end(), 9) + 1, 10);
    check("after another program's writes", inOrder);

    // Another order drops the range and its anchors.
    t.SetIndexName("");
    std::vector<int> byId;
    for (int i = 1; i <= 61; ++i) {
        byId.push_back(i);
    }
    check("in another order", byId);
}

TEST_P(LongTable, RecordsByIdComeInTheirPlacesAndOnlyWithinTheRange)
{
    TTable& t = openGrouped(40);
    ASSERT_TRUE(t.FindKey({1, 10}));
    auto byId = [&t](const QVector<qint64>& values) {
        std::vector<int> ids(size_t(values.size()), -1);
        const int n = t.ReadRecordsWhereIn("ID", values, [&ids](const kest::db::Statement& r, int i) {
            ids.at(size_t(i)) = int(r.int64(kIdColumn));
        });
        return std::make_pair(n, ids);
    };
    struct Case {
        const char* name;
        QVector<qint64> values;
        int found;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"in the order asked, not the index's", {7, 3, 40}, 3, {7, 3, 40}},
        {"a value without a record stays empty", {5, 99, 6}, 2, {5, -1, 6}},
        {"more values than the smallest statement takes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         17, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"nothing asked", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [n, ids] = byId(c.values);
        EXPECT_EQ(n, c.found);
        EXPECT_EQ(ids, c.ids);
    }
    t.SetRange({1}, {1});
    const auto [n, ids] = byId({4, 5, 7});
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ids, (std::vector<int>{4, -1, 7}));
    EXPECT_THROW(t.ReadRecordsWhereIn("NoSuchField", {1}, [](const kest::db::Statement&, int) {}), EDatabaseError);
}

} // namespace
