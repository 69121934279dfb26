// Times the engine's table operations beside plain SQLite code doing the
// same work on the same file of 100,000 rows (KEST_BENCH_REQUESTS sets
// another number), and prints engine / plain ratios.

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

namespace {

const int kRows = [] {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KEST_BENCH_REQUESTS", &ok);
    return ok && n >= 1000 ? n : 100000;
}();
const char* const kStatuses[] = {"Open", "Closed", "Hold", "Review", "Fixed"};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    sqlite3* plain = nullptr;

    Fixture()
    {
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName("Bench");
        db->SetDirectory(dir.path());
        db->CreateDatabase(kest::db::JournalMode::WriteAhead);
        TTable t;
        t.SetDatabaseName("Bench");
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
        sqlite3_open_v2(file.constData(), &plain, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(plain, "INSERT INTO Log VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
        std::mt19937 rng(7);
        for (int i = 1; i <= kRows; ++i) {
            const std::string owner = "user" + std::to_string(rng() % 50);
            const std::string title = "Work request number " + std::to_string(i);
            const std::string date = "2026-0" + std::to_string(1 + rng() % 9) + "-1" + std::to_string(rng() % 10);
            sqlite3_bind_int(ins, 1, i);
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

Fixture& fx()
{
    static Fixture f;
    return f;
}

std::unique_ptr<TTable> openTable(const QString& index = QString())
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName("Bench");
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
    for (int c : {2, 3, 5, 6, 8}) {
        benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)));
    }
    benchmark::DoNotOptimize(sqlite3_column_int(s, 4));
    benchmark::DoNotOptimize(sqlite3_column_double(s, 7));
}

sqlite3_stmt* prepare(const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(fx().plain, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(fx().plain));
        std::abort();
    }
    return s;
}

const char* const kSelect = "SELECT rowid, ID, Status, Owner, Priority, Title, Open_Date, Effort, Descr FROM Log";

// ---- open + First + 40 rows

void Engine_Open40(benchmark::State& state)
{
    fx();
    for (auto _ : state) {
        auto t = openTable();
        for (int i = 0; i < 40; ++i) {
            readRecord(*t);
            t->Next();
        }
    }
}

void Plain_Open40(benchmark::State& state)
{
    fx();
    const std::string sql = std::string(kSelect) + " ORDER BY ID, rowid";
    for (auto _ : state) {
        sqlite3_stmt* s = prepare(sql.c_str());
        for (int i = 0; i < 40 && sqlite3_step(s) == SQLITE_ROW; ++i) {
            readRow(s);
        }
        sqlite3_finalize(s);
    }
}

// ---- 1,000 Next

void Engine_Next1000(benchmark::State& state)
{
    auto t = openTable("ByStatus");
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
    const std::string sql = std::string(kSelect) + " ORDER BY Status, Owner, rowid";
    sqlite3_stmt* s = prepare(sql.c_str());
    for (auto _ : state) {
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
    auto t = openTable();
    std::mt19937 rng(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(t->FindKey({int(1 + rng() % kRows)}));
        readRecord(*t);
    }
}

void Plain_FindKey(benchmark::State& state)
{
    const std::string sql = std::string(kSelect) + " WHERE ID = ? ORDER BY ID, rowid LIMIT 1";
    sqlite3_stmt* s = prepare(sql.c_str());
    std::mt19937 rng(1);
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, int(1 + rng() % kRows));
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
    auto t = openTable("ByStatus");
    int i = 0;
    for (auto _ : state) {
        t->SetRange({kStatuses[i % 5]}, {kStatuses[i % 5]});
        benchmark::DoNotOptimize(t->RecordCount());
        ++i;
    }
}

void Plain_RangeCount(benchmark::State& state)
{
    const std::string sql = std::string(kSelect) + " WHERE Status = ? ORDER BY Status, Owner, rowid LIMIT 1";
    sqlite3_stmt* first = prepare(sql.c_str());
    sqlite3_stmt* count = prepare("SELECT COUNT(*) FROM Log WHERE Status = ?");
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
    auto t = openTable("ByStatus");
    std::mt19937 rng(3);
    for (auto _ : state) {
        t->Locate("ID", int(kRows * 2 / 5 + rng() % (kRows / 5)), {});
        benchmark::DoNotOptimize(t->RecNo());
    }
}

void Plain_RecNoMiddle(benchmark::State& state)
{
    const std::string sql = std::string(kSelect) + " WHERE ID = ? LIMIT 1";
    sqlite3_stmt* find = prepare(sql.c_str());
    sqlite3_stmt* count = prepare("SELECT COUNT(*) FROM Log WHERE (Status, Owner, rowid) < (?, ?, ?)");
    std::mt19937 rng(3);
    for (auto _ : state) {
        sqlite3_bind_int(find, 1, int(kRows * 2 / 5 + rng() % (kRows / 5)));
        sqlite3_step(find);
        readRow(find);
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
    auto t = openTable();
    if (!t->FindKey({5000})) {
        state.SkipWithError("the demo table has no record 5000");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        t->Edit();
        t->FieldByName("Title")->SetAsString(QString("Edited title %1").arg(++n));
        t->Post();
    }
}

void Plain_Post(benchmark::State& state)
{
    sqlite3_stmt* upd = prepare("UPDATE Log SET Title = ? WHERE rowid = ?");
    int n = 0;
    for (auto _ : state) {
        const std::string title = "Edited title " + std::to_string(++n);
        sqlite3_bind_text(upd, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(upd, 2, 5001);
        sqlite3_step(upd);
        sqlite3_reset(upd);
    }
    sqlite3_finalize(upd);
}

BENCHMARK(Engine_Open40);
BENCHMARK(Plain_Open40);
BENCHMARK(Engine_Next1000);
BENCHMARK(Plain_Next1000);
BENCHMARK(Engine_FindKey);
BENCHMARK(Plain_FindKey);
BENCHMARK(Engine_RangeCount);
BENCHMARK(Plain_RangeCount);
BENCHMARK(Engine_RecNoMiddle);
BENCHMARK(Plain_RecNoMiddle);
BENCHMARK(Engine_Post);
BENCHMARK(Plain_Post);


} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "engine", {
        {"Open40", "Engine_Open40", "Plain_Open40"},
        {"Next1000", "Engine_Next1000", "Plain_Next1000"},
        {"FindKey", "Engine_FindKey", "Plain_FindKey"},
        {"RangeCount", "Engine_RangeCount", "Plain_RangeCount"},
        {"RecNoMiddle", "Engine_RecNoMiddle", "Plain_RecNoMiddle"},
        {"Post", "Engine_Post", "Plain_Post"},
    });
}
