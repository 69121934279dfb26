// Times the engine's table operations beside plain SQLite code doing the
// same work on the same file, at several table sizes in one run (see
// sizes()), and prints engine / plain ratios.

#include "RatioMain.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The table sizes measured: KEST_BENCH_REQUESTS alone when set, else
// 10,000 and 100,000 rows, and 1,000,000 with KEST_BENCH_1M=1.
std::vector<int> sizes()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KEST_BENCH_REQUESTS", &ok);
    // A value below 1,000 or one that is not a number falls through to the default sizes: 500
    // gives runs at 10,000 and 100,000 rows. The lower limit also keeps rows / 5, a divisor in the
    // RecNoMiddle pair, above zero.
    if (ok && n >= 1000) {
        return {n};
    }
    std::vector<int> out{10000, 100000};
    if (qgetenv("KEST_BENCH_1M") == "1") {
        out.push_back(1000000);
    }
    return out;
}
// The fill and both RangeCount benchmarks pick an entry with % 5, so a change in the number of
// entries must be carried to each of them.
const char* const kStatuses[] = {"Open", "Closed", "Hold", "Review", "Fixed"};

// Fixture registers its database under this name and openTable looks it up by the same one, so
// databases of several sizes can be open side by side.
QString aliasOf(int rows)
{
    return QStringLiteral("Bench%1").arg(rows);
}

// A database of its own per size, open under aliasOf(rows).
struct Fixture {
    // Declared before db so that it is destroyed after it: the destructor body closes the plain
    // handle, then db goes, and the folder is removed last, when neither connection needs its
    // file.
    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    sqlite3* plain = nullptr;

    explicit Fixture(int rows)
    {
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName(aliasOf(rows));
        db->SetDirectory(dir.path());
        db->CreateDatabase(kest::db::JournalMode::WriteAhead);
        // The engine creates the table and its indexes, so both sides work on the same layout;
        // only the rows below go in through plain SQLite.
        TTable t;
        t.SetDatabaseName(aliasOf(rows));
        t.SetTableName("Log");
        t.FieldDefs().Add("ID", ftInteger, 0, true);
        t.FieldDefs().Add("Status", ftString, 10);
        t.FieldDefs().Add("Owner", ftString, 10);
        t.FieldDefs().Add("Priority", ftSmallint);
        t.FieldDefs().Add("Title", ftString, 60);
        t.FieldDefs().Add("Open_Date", ftDate);
        t.FieldDefs().Add("Effort", ftFloat);
        t.FieldDefs().Add("Descr", ftMemo);
        t.IndexDefs().Add("", "ID", ixPrimary);
        t.IndexDefs().Add("ByStatus", "Status;Owner", {});
        t.CreateTable();
        const QByteArray file = (dir.path() + "/kestdata.sqlite").toUtf8();
        // Without SQLITE_OPEN_CREATE this opens only a file that is already there, so it has to
        // follow CreateDatabase.
        sqlite3_open_v2(file.constData(), &plain, SQLITE_OPEN_READWRITE, nullptr);
        // One transaction around the whole fill; otherwise every INSERT would commit by itself,
        // which is very slow at 100,000 rows.
        sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        // The statement names no columns, so parameters 1 to 8 must keep the order of the
        // FieldDefs above.
        sqlite3_prepare_v2(plain, "INSERT INTO Log VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
        // The fixed seed gives a table of a given size the same contents in every run.
        std::mt19937 rng(7);
        for (int i = 1; i <= rows; ++i) {
            const std::string owner = "user" + std::to_string(rng() % 50);
            const std::string title = "Work request number " + std::to_string(i);
            // Months run from 01 to 09 and days from 10 to 19, so the text is a valid date without
            // padding: remainders 3 and 7 give 2026-04-17.
            const std::string date = "2026-0" + std::to_string(1 + rng() % 9) + "-1" + std::to_string(rng() % 10);
            sqlite3_bind_int(ins, 1, i);
            // SQLITE_STATIC fits here because the literals outlive the statement; the strings
            // built in this loop are bound with SQLITE_TRANSIENT, which makes SQLite take its own
            // copy.
            sqlite3_bind_text(ins, 2, kStatuses[rng() % 5], -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, 3, owner.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 4, int(rng() % 5));
            sqlite3_bind_text(ins, 5, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 6, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 7, (rng() % 1000) / 10.0);
            sqlite3_bind_text(ins, 8, "A description of the work to do.", -1, SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Fixture()
    {
        sqlite3_close_v2(plain);
    }
};

// The databases made so far, by size; emptied at the end of main, while
// the engine's session (made after this map) still stands.
std::map<int, std::unique_ptr<Fixture>>& fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    return made;
}

Fixture& fx(int rows)
{
    // Indexing adds a null pointer for a size not seen before, and the test below turns it into a
    // built Fixture. The reference returned stays good until the map is cleared, as the Fixture
    // lives on the heap.
    auto& f = fixtures()[rows];
    if (!f) {
        f = std::make_unique<Fixture>(rows);
    }
    return *f;
}

std::unique_ptr<TTable> openTable(int rows, const QString& index = QString())
{
    // Called for its effect: the database must be open under its alias before a table can be
    // opened by that name.
    fx(rows);
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(aliasOf(rows));
    t->SetTableName("Log");
    t->SetIndexName(index);
    t->Open();
    return t;
}

// Reads every field of the current record as the windows do.
void readRecord(TDataSet& t)
{
    for (int i = 0; i < t.FieldCount(); ++i) {
        benchmark::DoNotOptimize(t.Fields(i)->Value());
    }
}

// The same for a plain statement: each column into the Qt value a program uses.
void readRow(sqlite3_stmt* s)
{
    benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
    benchmark::DoNotOptimize(sqlite3_column_int(s, 1));
    // These are the text columns of kSelect: Status, Owner, Title, Open_Date and Descr. The rowid
    // in column 0 moves each field one place up, so a statement read here must start with the
    // kSelect list.
    for (int c : {2, 3, 5, 6, 8}) {
        benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)));
    }
    benchmark::DoNotOptimize(sqlite3_column_int(s, 4));
    benchmark::DoNotOptimize(sqlite3_column_double(s, 7));
}

// The caller owns the statement and must finalize it. A size not used yet has its database built
// here, so a first call inside a timed loop would measure the fill as well.
sqlite3_stmt* prepare(int rows, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(fx(rows).plain, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(fx(rows).plain));
        std::abort();
    }
    return s;
}

const char* const kSelect = "SELECT rowid, ID, Status, Owner, Priority, Title, Open_Date, Effort, Descr FROM Log";

// ---- open + First + 40 rows

void Engine_Open40(benchmark::State& state)
{
    const int rows = int(state.range(0));
    // Builds the database before timing starts, since openTable inside the loop would otherwise do
    // it in the first iteration.
    fx(rows);
    for (auto _ : state) {
        auto t = openTable(rows);
        for (int i = 0; i < 40; ++i) {
            readRecord(*t);
            t->Next();
        }
    }
}

void Plain_Open40(benchmark::State& state)
{
    const int rows = int(state.range(0));
    fx(rows);
    const std::string sql = std::string(kSelect) + " ORDER BY ID, rowid";
    for (auto _ : state) {
        // Prepared and finalized inside the loop, to match the engine side, which opens and
        // destroys its table in each iteration.
        sqlite3_stmt* s = prepare(rows, sql.c_str());
        for (int i = 0; i < 40 && sqlite3_step(s) == SQLITE_ROW; ++i) {
            readRow(s);
        }
        sqlite3_finalize(s);
    }
}

// ---- 1,000 Next

void Engine_Next1000(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto t = openTable(rows, "ByStatus");
    for (auto _ : state) {
        t->First();
        for (int i = 0; i < 1000; ++i) {
            t->Next();
            readRecord(*t);
        }
    }
}

void Plain_Next1000(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::string sql = std::string(kSelect) + " ORDER BY Status, Owner, rowid";
    sqlite3_stmt* s = prepare(rows, sql.c_str());
    for (auto _ : state) {
        // Steps onto row 1 without reading it, the counterpart of First on the engine side, so the
        // loop below reads rows 2 to 1,001, as the engine loop does when the table has that many.
        sqlite3_step(s);
        for (int i = 0; i < 1000 && sqlite3_step(s) == SQLITE_ROW; ++i) {
            readRow(s);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// ---- FindKey on the primary key

void Engine_FindKey(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto t = openTable(rows);
    std::mt19937 rng(1);
    for (auto _ : state) {
        // The fill gave out IDs 1 to rows, so each search has a record to find: with 10,000 rows a
        // draw of 12345 gives 2345 + 1 = 2346. Plain_FindKey uses the same seed and so asks for
        // the same sequence of keys.
        benchmark::DoNotOptimize(t->FindKey({int(1 + rng() % rows)}));
        readRecord(*t);
    }
}

void Plain_FindKey(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::string sql = std::string(kSelect) + " WHERE ID = ? ORDER BY ID, rowid LIMIT 1";
    sqlite3_stmt* s = prepare(rows, sql.c_str());
    std::mt19937 rng(1);
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, int(1 + rng() % rows));
        if (sqlite3_step(s) == SQLITE_ROW) {
            readRow(s);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// ---- SetRange on a partial key + RecordCount

void Engine_RangeCount(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto t = openTable(rows, "ByStatus");
    int i = 0;
    for (auto _ : state) {
        // Only the first field of the Status;Owner index is given, the same for both ends, so the
        // range holds all owners of one status. The status changes with each iteration: i = 7
        // gives 7 % 5 = 2, "Hold".
        t->SetRange({kStatuses[i % 5]}, {kStatuses[i % 5]});
        benchmark::DoNotOptimize(t->RecordCount());
        ++i;
    }
}

void Plain_RangeCount(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::string sql = std::string(kSelect) + " WHERE Status = ? ORDER BY Status, Owner, rowid LIMIT 1";
    // Two statements stand for the engine's two calls: this one fetches the first row of the range
    // in index order, the other counts the range.
    sqlite3_stmt* first = prepare(rows, sql.c_str());
    sqlite3_stmt* count = prepare(rows, "SELECT COUNT(*) FROM Log WHERE Status = ?");
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_text(first, 1, kStatuses[i % 5], -1, SQLITE_STATIC);
        if (sqlite3_step(first) == SQLITE_ROW) {
            readRow(first);
        }
        sqlite3_reset(first);
        sqlite3_bind_text(count, 1, kStatuses[i % 5], -1, SQLITE_STATIC);
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int(count, 0));
        sqlite3_reset(count);
        ++i;
    }
    sqlite3_finalize(first);
    sqlite3_finalize(count);
}

// ---- RecNo in the middle (after a key search)

void Engine_RecNoMiddle(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto t = openTable(rows, "ByStatus");
    std::mt19937 rng(3);
    for (auto _ : state) {
        // Picks an ID from the middle fifth of the table: 10,000 rows give 4000 + 0..1999, so 4000
        // to 5999. RecNo then counts in ByStatus order, not in ID order.
        t->Locate("ID", int(rows * 2 / 5 + rng() % (rows / 5)), {});
        benchmark::DoNotOptimize(t->RecNo());
    }
}

void Plain_RecNoMiddle(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::string sql = std::string(kSelect) + " WHERE ID = ? LIMIT 1";
    sqlite3_stmt* find = prepare(rows, sql.c_str());
    // The row values compare field by field in the order of the ByStatus index, with rowid
    // deciding between equal keys. The count is of the rows before the one found, hence the + 1
    // below: 41 rows before it make it record 42.
    sqlite3_stmt* count = prepare(rows, "SELECT COUNT(*) FROM Log WHERE (Status, Owner, rowid) < (?, ?, ?)");
    std::mt19937 rng(3);
    for (auto _ : state) {
        sqlite3_bind_int(find, 1, int(rows * 2 / 5 + rng() % (rows / 5)));
        sqlite3_step(find);
        readRow(find);
        // Copied before the reset, which ends the life of the pointers sqlite3_column_text
        // returns. The result of the step goes unchecked because every ID drawn is in the table.
        const std::string status(reinterpret_cast<const char*>(sqlite3_column_text(find, 2)));
        const std::string owner(reinterpret_cast<const char*>(sqlite3_column_text(find, 3)));
        const sqlite3_int64 rowid = sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
        sqlite3_bind_text(count, 1, status.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(count, 2, owner.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(count, 3, rowid);
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int(count, 0) + 1);
        sqlite3_reset(count);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(count);
}

// ---- Post of one edited record

void Engine_Post(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto t = openTable(rows);
    // A table of fewer than 5,000 rows has no such record, so the benchmark is reported as skipped
    // with an error instead of timing edits of another record.
    if (!t->FindKey({5000})) {
        state.SkipWithError("the demo table has no record 5000");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        t->Edit();
        // The counter gives each Post in the loop a title that differs from the one before, so
        // there is a changed value to write.
        t->FieldByName("Title")->SetAsString(QString("Edited title %1").arg(++n));
        t->Post();
    }
}

void Plain_Post(benchmark::State& state)
{
    const int rows = int(state.range(0));
    sqlite3_stmt* upd = prepare(rows, "UPDATE Log SET Title = ? WHERE rowid = ?");
    int n = 0;
    for (auto _ : state) {
        const std::string title = "Edited title " + std::to_string(++n);
        sqlite3_bind_text(upd, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        // Rows went into a new table in ID order, so this rowid belongs to ID 5001, the neighbour
        // of the record Engine_Post edits. With no BEGIN around it, each UPDATE commits by itself
        // and the commit is part of the time.
        sqlite3_bind_int64(upd, 2, 5001);
        sqlite3_step(upd);
        sqlite3_reset(upd);
    }
    sqlite3_finalize(upd);
}

// Each Arg becomes state.range(0) in the benchmark and a suffix of its name, as in
// Engine_Open40/10000. The registrations below run before main, so the environment variables must
// be set when the process starts.
void sized(benchmark::internal::Benchmark* b)
{
    for (int rows : sizes()) {
        b->Arg(rows);
    }
}

BENCHMARK(Engine_Open40)->Apply(sized);
BENCHMARK(Plain_Open40)->Apply(sized);
BENCHMARK(Engine_Next1000)->Apply(sized);
BENCHMARK(Plain_Next1000)->Apply(sized);
BENCHMARK(Engine_FindKey)->Apply(sized);
BENCHMARK(Plain_FindKey)->Apply(sized);
BENCHMARK(Engine_RangeCount)->Apply(sized);
BENCHMARK(Plain_RangeCount)->Apply(sized);
BENCHMARK(Engine_RecNoMiddle)->Apply(sized);
BENCHMARK(Plain_RecNoMiddle)->Apply(sized);
BENCHMARK(Engine_Post)->Apply(sized);
BENCHMARK(Plain_Post)->Apply(sized);

} // namespace

int main(int argc, char** argv)
{
    std::vector<kest::bench::RatioRow> rows;
    // The names must match the registered functions without their Engine_ and Plain_ prefixes.
    // Open40 at 10,000 rows makes a row labelled Open40/10000 that pairs Engine_Open40/10000 with
    // Plain_Open40/10000; a new pair of benchmarks needs its name here to get a ratio.
    for (const char* op : {"Open40", "Next1000", "FindKey", "RangeCount", "RecNoMiddle", "Post"}) {
        for (int n : sizes()) {
            const std::string suffix = "/" + std::to_string(n);
            rows.push_back({op + suffix, std::string("Engine_") + op + suffix, std::string("Plain_") + op + suffix});
        }
    }
    const int code = kest::bench::runWithRatios(argc, argv, "engine", rows);
    fixtures().clear();
    return code;
}
