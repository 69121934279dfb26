// Times the engine's table operations in SQL mode beside plain libpq code
// (prepared statements, LIMIT where a screen is read) doing the same work on
// the same server and table, at several table sizes, and prints engine /
// plain ratios. Post is set beside two plain sides: the lone UPDATE
// ("Post") and the locked edit a careful program makes ("LockedPost":
// BEGIN; SELECT ... FOR UPDATE; UPDATE; COMMIT, each prepared).
//
// The server is named by KEST_BENCH_PG, else KEST_TEST_PG (a libpq
// connection string of key=value words; scripts/test-servers.sh starts one).
// Tables of 10,000 and 100,000 rows are made in a scratch schema; with
// KEST_BENCH_PG_1M=1 also one of 1,000,000 rows (it takes a while to fill);
// KEST_BENCH_REQUESTS (1,000 or more) makes that one size alone.

#include "RatioMain.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/pg/PgDriver.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// make() spells out the same five words in its SQL array. The two lists must stay alike, or some
// searches and ranges here would look for a status that no row has.
const char* const kStatuses[] = {"Open", "Closed", "Hold", "Review", "Fixed"};

QString serverInfo()
{
    // A KEST_BENCH_PG that is set but empty counts as unset.
    const QByteArray named = qgetenv("KEST_BENCH_PG");
    return QString::fromLocal8Bit(named.isEmpty() ? qgetenv("KEST_TEST_PG") : named);
}

// Registration, the fixture and main() each call this, and their lists must agree. It therefore
// depends on nothing but the environment.
std::vector<int> sizes()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KEST_BENCH_REQUESTS", &ok);
    // A value that is not a number, or is under 1,000, falls through to the usual sizes: 5000
    // gives one table, 500 gives the 10,000 and 100,000 pair.
    if (ok && n >= 1000) {
        return {n};
    }
    std::vector<int> out{10000, 100000};
    if (qgetenv("KEST_BENCH_PG_1M") == "1") {
        out.push_back(1000000);
    }
    return out;
}

// std::exit runs static destructors, so a failure after the fixture is built still reaches
// ~Fixture.
[[noreturn]] void die(PGconn* c, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, PQerrorMessage(c));
    std::exit(1);
}

// The string may hold several statements separated by semicolons. PQexec stops at the first that
// fails and returns its error, otherwise the last one's result, so one status check covers them
// all.
void plainExec(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        die(c, sql.c_str());
    }
    PQclear(r);
}

std::string tableName(int rows)
{
    // The plain SQL writes this name unquoted, so PostgreSQL folds Log10000 to log10000.
    return "Log" + std::to_string(rows);
}

// One scratch schema; a table per size made by the engine (so it has the
// engine's indexes and row identity) and filled on the server.
struct Fixture {
    std::string schema;
    std::unique_ptr<TDatabase> db;
    PGconn* plain = nullptr;

    // The order matters: the plain connection makes the schema, then the engine opens its database
    // on it, then each table is made by the engine and filled over the plain connection.
    Fixture()
    {
        const QString info = serverInfo();
        if (info.isEmpty()) {
            std::fprintf(stderr, "Set KEST_BENCH_PG or KEST_TEST_PG to a PostgreSQL connection string.\n");
            std::exit(1);
        }
        // The process id keeps runs on one machine apart, as in kest_bench_4711.
        schema = "kest_bench_" + std::to_string(getpid());
        plain = PQconnectdb(info.toUtf8().constData());
        if (PQstatus(plain) != CONNECTION_OK) {
            die(plain, "connect");
        }
        // An earlier run with the same process id may have left its schema behind, so it is
        // dropped before the new one is made.
        plainExec(plain, "DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema);
        // This lasts for the session, so the plain side's later statements can name their tables
        // without the schema.
        plainExec(plain, "SET search_path = " + schema);

        kest::db::pg::registerDriver();
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName("Bench");
        db->SetDriverName("POSTGRESQL");
        for (const QString& part : info.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Turns each key=value word into a driver parameter with an upper-case key: port=5432
            // becomes PORT=5432. The value is everything after the first equals sign, so one that
            // holds another equals sign stays whole.
            db->Params() << part.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') + part.section(QLatin1Char('='), 1);
        }
        db->Params() << QStringLiteral("SCHEMA=") + QString::fromStdString(schema);
        db->Open();
        for (int rows : sizes()) {
            make(rows);
        }
    }
    ~Fixture()
    {
        // The engine's database goes first, because DROP SCHEMA waits for any other session that
        // still holds a lock on these tables.
        db.reset();
        plainExec(plain, "DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        PQfinish(plain);
    }

    void make(int rows)
    {
        TTable t;
        t.SetDatabaseName("Bench");
        t.SetTableName(QString::fromStdString(tableName(rows)));
        t.FieldDefs().Add("ID", ftInteger, 0, true);
        t.FieldDefs().Add("Status", ftString, 10);
        t.FieldDefs().Add("Owner", ftString, 10);
        t.FieldDefs().Add("Priority", ftSmallint);
        t.FieldDefs().Add("Title", ftString, 60);
        t.FieldDefs().Add("Open_Date", ftDate);
        t.FieldDefs().Add("Effort", ftFloat);
        t.FieldDefs().Add("Descr", ftMemo);
        // The unnamed index is the primary one, which openTable() asks for with its default empty
        // index name.
        t.IndexDefs().Add("", "ID", ixPrimary);
        // Not unique: five statuses and fifty owners make at most 250 pairs, so about 40 rows of
        // 10,000 share each. The plain queries add kest_rowid to settle the order among them.
        t.IndexDefs().Add("ByStatus", "Status;Owner", {});
        t.CreateTable();
        // hashint4 can be negative, so & 1023 first brings it to 0 to 1023. Then % 5 picks an
        // array place from 1 to 5, and the other columns get user0 to user49, priorities 0 to 4
        // and efforts 0.0 to 99.9. The added 7, 11, 13 and 17 keep the columns from following one
        // another. IDs run from 1 to rows without gaps, which the key lookups rely on.
        const std::string table = tableName(rows);
        // The same spread of values as the SQLite suite's table, made on the server.
        plainExec(plain, "INSERT INTO " + table + " (ID, Status, Owner, Priority, Title, Open_Date, Effort, Descr) "
                  "SELECT i, (ARRAY['Open','Closed','Hold','Review','Fixed'])[1 + (hashint4(i) & 1023) % 5], "
                  "'user' || ((hashint4(i + 7) & 1023) % 50), (hashint4(i + 11) & 1023) % 5, 'Work request number ' || i, "
                  "date '2026-01-01' + (hashint4(i + 13) & 1023) % 270, ((hashint4(i + 17) & 1023) % 1000) / 10.0, "
                  "'A description of the work to do.' FROM generate_series(1, " + std::to_string(rows) + ") AS i");
        // Gives the planner statistics on the new rows. It has to be sent alone, since VACUUM
        // refuses to run in a transaction and PQexec wraps several statements in one.
        plainExec(plain, "VACUUM ANALYZE " + table);
    }
};

// The fixture is built on the first call, not at program start, and destroyed at exit. Benchmarks
// reach it before their timed loop so that filling the tables is not measured.
Fixture& fx()
{
    static Fixture f;
    return f;
}

std::unique_ptr<TTable> openTable(int rows, const QString& index = QString())
{
    // The table finds its database by the name Bench alone, so the fixture must have opened it by
    // now.
    fx();
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName("Bench");
    t->SetTableName(QString::fromStdString(tableName(rows)));
    t->SetIndexName(index);
    t->Open();
    return t;
}

// Reads every field of the current record as the windows do.
void readRecord(TDataSet& t)
{
    for (int i = 0; i < t.FieldCount(); ++i) {
        // DoNotOptimize keeps the compiler from dropping a read whose value nobody uses.
        benchmark::DoNotOptimize(t.Fields(i)->Value());
    }
}

// The same for a plain result row: each column into the Qt value a program uses.
void readRow(PGresult* r, int row)
{
    // The column numbers here follow the order of the list in select(): 0 is kest_rowid, 1 ID, 4
    // Priority, 7 Effort. Change both together.
    benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, row, 0)).toLongLong());
    benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, row, 1)).toInt());
    for (int c : {2, 3, 5, 6, 8}) {
        benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r, row, c), PQgetlength(r, row, c)));
    }
    benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, row, 4)).toInt());
    benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, row, 7)).toDouble());
}

// Prepared statements of the plain side, by text.
PGresult* execPrepared(const std::string& sql, const std::vector<std::string>& values)
{
    // Maps SQL text to the statement's name on the connection (p0, p1 and so on). The first call
    // with a text prepares it; later calls, from whichever benchmark, go straight to execution.
    static std::map<std::string, std::string> names;
    PGconn* c = fx().plain;
    auto it = names.find(sql);
    if (it == names.end()) {
        const std::string name = "p" + std::to_string(names.size());
        // With no parameter types given, the server infers them from the SQL, so an ID sent as
        // text is still compared as an integer.
        PGresult* r = PQprepare(c, name.c_str(), sql.c_str(), int(values.size()), nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            die(c, sql.c_str());
        }
        PQclear(r);
        it = names.emplace(sql, name).first;
    }
    // These pointers borrow from values, which outlives the call below.
    std::vector<const char*> v;
    for (const std::string& s : values) {
        v.push_back(s.c_str());
    }
    // The null lengths are allowed because the parameters are text, and the final 0 asks for text
    // results, which readRow() parses. The caller owns the result and must PQclear it.
    PGresult* r = PQexecPrepared(c, it->second.c_str(), int(v.size()), v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        die(c, sql.c_str());
    }
    return r;
}

std::string select(int rows)
{
    return "SELECT kest_rowid, ID, Status, Owner, Priority, Title, Open_Date, Effort, Descr FROM " + tableName(rows);
}

int rowsOf(const benchmark::State& state)
{
    // The size that sized() passed to Arg().
    return int(state.range(0));
}

// ---- open + First + 40 rows

void Engine_Open40(benchmark::State& state)
{
    // openTable() is inside the timed loop here, so without this call the first pass would also
    // count building the fixture.
    fx();
    for (auto _ : state) {
        auto t = openTable(rowsOf(state));
        for (int i = 0; i < 40; ++i) {
            readRecord(*t);
            t->Next();
        }
    }
}

void Plain_Open40(benchmark::State& state)
{
    fx();
    // PostgreSQL puts nulls last in ascending order unless told otherwise, hence NULLS FIRST here
    // and in the queries below.
    const std::string sql = select(rowsOf(state)) + " ORDER BY ID NULLS FIRST LIMIT 40";
    for (auto _ : state) {
        PGresult* r = execPrepared(sql, {});
        for (int i = 0; i < PQntuples(r); ++i) {
            readRow(r, i);
        }
        PQclear(r);
    }
}

// ---- 1,000 Next

void Engine_Next1000(benchmark::State& state)
{
    auto t = openTable(rowsOf(state), "ByStatus");
    for (auto _ : state) {
        // Rewinds on each pass, so every pass walks the same records, from the second to the
        // 1,001st.
        t->First();
        for (int i = 0; i < 1000; ++i) {
            t->Next();
            readRecord(*t);
        }
    }
}

void Plain_Next1000(benchmark::State& state)
{
    const std::string sql = select(rowsOf(state)) + " ORDER BY Status NULLS FIRST, Owner NULLS FIRST, kest_rowid NULLS FIRST LIMIT 1001";
    for (auto _ : state) {
        PGresult* r = execPrepared(sql, {});
        // Starts at 1 because the engine side steps before it reads. That is also why the limit is
        // 1001 and not 1000.
        for (int i = 1; i < PQntuples(r); ++i) {
            readRow(r, i);
        }
        PQclear(r);
    }
}

// ---- FindKey on the primary key

void Engine_FindKey(benchmark::State& state)
{
    const int rows = rowsOf(state);
    auto t = openTable(rows);
    // The plain side uses the same seed, so both look up the same sequence of IDs. 1 + rng() %
    // rows stays within 1 to rows, so each ID exists.
    std::mt19937 rng(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(t->FindKey({int(1 + rng() % rows)}));
        readRecord(*t);
    }
}

void Plain_FindKey(benchmark::State& state)
{
    const int rows = rowsOf(state);
    const std::string sql = select(rows) + " WHERE ID = $1 LIMIT 1";
    std::mt19937 rng(1);
    for (auto _ : state) {
        PGresult* r = execPrepared(sql, {std::to_string(1 + rng() % rows)});
        if (PQntuples(r) > 0) {
            readRow(r, 0);
        }
        PQclear(r);
    }
}

// ---- FindNearest on a partial key of the secondary index

void Engine_FindNearest(benchmark::State& state)
{
    auto t = openTable(rowsOf(state), "ByStatus");
    int i = 0;
    for (auto _ : state) {
        // With i at 7 this seeks Hold, user7. As 5 divides 50, the pairs repeat every 50 passes.
        t->FindNearest({kStatuses[i % 5], QString("user%1").arg(i % 50)});
        readRecord(*t);
        ++i;
    }
}

void Plain_FindNearest(benchmark::State& state)
{
    // The row comparison goes field by field: a later Status qualifies with any Owner, an equal
    // Status only with an Owner at or after $2. The first such row in index order is the nearest.
    const std::string sql = select(rowsOf(state)) + " WHERE (Status, Owner) >= ($1, $2) ORDER BY Status NULLS FIRST, Owner NULLS FIRST, kest_rowid NULLS FIRST LIMIT 1";
    int i = 0;
    for (auto _ : state) {
        PGresult* r = execPrepared(sql, {kStatuses[i % 5], "user" + std::to_string(i % 50)});
        if (PQntuples(r) > 0) {
            readRow(r, 0);
        }
        PQclear(r);
        ++i;
    }
}

// ---- SetRange on a partial key + RecordCount

void Engine_RangeCount(benchmark::State& state)
{
    auto t = openTable(rowsOf(state), "ByStatus");
    int i = 0;
    for (auto _ : state) {
        // Only Status is given, for both ends, so the range takes in all owners of one status,
        // roughly a fifth of the table.
        t->SetRange({kStatuses[i % 5]}, {kStatuses[i % 5]});
        benchmark::DoNotOptimize(t->RecordCount());
        ++i;
    }
}

void Plain_RangeCount(benchmark::State& state)
{
    const int rows = rowsOf(state);
    // Two queries stand against the engine's range: one fetches its first row, the other counts
    // it.
    const std::string first = select(rows) + " WHERE Status = $1 ORDER BY Status NULLS FIRST, Owner NULLS FIRST, kest_rowid NULLS FIRST LIMIT 1";
    const std::string count = "SELECT COUNT(*) FROM " + tableName(rows) + " WHERE Status = $1";
    int i = 0;
    for (auto _ : state) {
        PGresult* r = execPrepared(first, {kStatuses[i % 5]});
        if (PQntuples(r) > 0) {
            readRow(r, 0);
        }
        PQclear(r);
        r = execPrepared(count, {kStatuses[i % 5]});
        // COUNT(*) returns one row even when nothing matches, so row 0 can be read without a
        // check.
        benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, 0, 0)).toInt());
        PQclear(r);
        ++i;
    }
}

// ---- RecNo in the middle (after a locate)

void Engine_RecNoMiddle(benchmark::State& state)
{
    const int rows = rowsOf(state);
    auto t = openTable(rows, "ByStatus");
    std::mt19937 rng(3);
    for (auto _ : state) {
        // Picks an ID from the middle fifth, 4000 to 5999 of 10,000. The table is in ByStatus
        // order, so the record number depends on the row's Status and Owner, not on its ID.
        benchmark::DoNotOptimize(t->Locate("ID", int(rows * 2 / 5 + rng() % (rows / 5)), {}));
        benchmark::DoNotOptimize(t->RecNo());
    }
}

void Plain_RecNoMiddle(benchmark::State& state)
{
    const int rows = rowsOf(state);
    const std::string find = select(rows) + " WHERE ID = $1 LIMIT 1";
    // A record's number is the count of rows before it plus one. kest_rowid in the comparison
    // tells apart rows with equal Status and Owner.
    const std::string count = "SELECT COUNT(*) FROM " + tableName(rows) + " WHERE (Status, Owner, kest_rowid) < ($1, $2, $3)";
    std::mt19937 rng(3);
    for (auto _ : state) {
        PGresult* r = execPrepared(find, {std::to_string(rows * 2 / 5 + rng() % (rows / 5))});
        readRow(r, 0);
        // Status, Owner and kest_rowid, copied into strings because PQgetvalue's pointers die with
        // the PQclear below.
        const std::vector<std::string> key{PQgetvalue(r, 0, 2), PQgetvalue(r, 0, 3), PQgetvalue(r, 0, 0)};
        PQclear(r);
        r = execPrepared(count, key);
        benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, 0, 0)).toInt() + 1);
        PQclear(r);
    }
}

// ---- Last, then 40 Prior

void Engine_Last40(benchmark::State& state)
{
    auto t = openTable(rowsOf(state), "ByStatus");
    for (auto _ : state) {
        // Each pass reads before it steps back, so the last record itself is the first of the 40.
        t->Last();
        for (int i = 0; i < 40; ++i) {
            readRecord(*t);
            t->Prior();
        }
    }
}

void Plain_Last40(benchmark::State& state)
{
    // Every direction and null placement is the exact reverse of the ascending order, so an index
    // in that order can be read backwards and the limit stops it after 40 rows.
    const std::string sql = select(rowsOf(state)) + " ORDER BY Status DESC NULLS LAST, Owner DESC NULLS LAST, kest_rowid DESC NULLS LAST LIMIT 40";
    for (auto _ : state) {
        PGresult* r = execPrepared(sql, {});
        for (int i = 0; i < PQntuples(r); ++i) {
            readRow(r, i);
        }
        PQclear(r);
    }
}

// ---- Post of one edited record: the engine locks the record while it is
// edited and rereads it; the plain sides are the lone UPDATE, and the same
// edit as a careful program makes it (row locked and read, written, committed).

void Engine_Post(benchmark::State& state)
{
    auto t = openTable(rowsOf(state));
    // Leaves the table on record 5000, which every pass then edits. A table of fewer than 5,000
    // rows has no such record, and the benchmark is skipped.
    if (!t->FindKey({5000})) {
        state.SkipWithError("the table has no record 5000");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        t->Edit();
        // The counter makes each title differ from the one before, so every Post has a real change
        // to write.
        t->FieldByName("Title")->SetAsString(QString("Edited title %1").arg(++n));
        t->Post();
    }
}

void Plain_Post(benchmark::State& state)
{
    // Sent outside a transaction block, so each UPDATE commits by itself.
    const std::string sql = "UPDATE " + tableName(rowsOf(state)) + " SET Title = $1 WHERE ID = $2";
    int n = 0;
    for (auto _ : state) {
        PQclear(execPrepared(sql, {"Edited title " + std::to_string(++n), "5000"}));
    }
}

void Plain_LockedPost(benchmark::State& state)
{
    const int rows = rowsOf(state);
    const std::string lock = select(rows) + " WHERE ID = $1 FOR UPDATE";
    const std::string update = "UPDATE " + tableName(rows) + " SET Title = $1 WHERE ID = $2";
    int n = 0;
    for (auto _ : state) {
        // Each pass makes four round trips. The row lock taken by the SELECT holds until the
        // COMMIT, so no other session can change the row between the read and the write.
        PQclear(execPrepared("BEGIN", {}));
        PGresult* r = execPrepared(lock, {"5000"});
        if (PQntuples(r) > 0) {
            readRow(r, 0);
        }
        PQclear(r);
        PQclear(execPrepared(update, {"Edited title " + std::to_string(++n), "5000"}));
        PQclear(execPrepared("COMMIT", {}));
    }
}

// Runs while the benchmarks are being registered, before main(), so it must not touch fx() or the
// server.
void sized(benchmark::internal::Benchmark* b)
{
    for (int rows : sizes()) {
        b->Arg(rows);
    }
    b->Unit(benchmark::kMicrosecond);
}

// The registered name is the function's name plus the size, as in Engine_Open40/10000. main()
// builds the same strings to pair the results.
BENCHMARK(Engine_Open40)->Apply(sized);
BENCHMARK(Plain_Open40)->Apply(sized);
BENCHMARK(Engine_Next1000)->Apply(sized);
BENCHMARK(Plain_Next1000)->Apply(sized);
BENCHMARK(Engine_FindKey)->Apply(sized);
BENCHMARK(Plain_FindKey)->Apply(sized);
BENCHMARK(Engine_FindNearest)->Apply(sized);
BENCHMARK(Plain_FindNearest)->Apply(sized);
BENCHMARK(Engine_RangeCount)->Apply(sized);
BENCHMARK(Plain_RangeCount)->Apply(sized);
BENCHMARK(Engine_RecNoMiddle)->Apply(sized);
BENCHMARK(Plain_RecNoMiddle)->Apply(sized);
BENCHMARK(Engine_Last40)->Apply(sized);
BENCHMARK(Plain_Last40)->Apply(sized);
BENCHMARK(Engine_Post)->Apply(sized);
BENCHMARK(Plain_Post)->Apply(sized);
BENCHMARK(Plain_LockedPost)->Apply(sized);

} // namespace

int main(int argc, char** argv)
{
    std::vector<kest::bench::RatioRow> rows;
    // Each word must match an Engine_ and a Plain_ function above. For Open40 at 10,000 the row
    // sets Engine_Open40/10000 beside Plain_Open40/10000.
    for (const char* op : {"Open40", "Next1000", "FindKey", "FindNearest", "RangeCount", "RecNoMiddle", "Last40", "Post"}) {
        for (int n : sizes()) {
            const std::string suffix = "/" + std::to_string(n);
            rows.push_back({op + suffix, std::string("Engine_") + op + suffix, std::string("Plain_") + op + suffix});
        }
    }
    for (int n : sizes()) {
        const std::string suffix = "/" + std::to_string(n);
        // Engine_Post is used a second time, here against the locked edit, so there is no
        // Engine_LockedPost to run.
        rows.push_back({"LockedPost" + suffix, "Engine_Post" + suffix, "Plain_LockedPost" + suffix});
    }
    const int code = kest::bench::runWithRatios(argc, argv, "engine", rows);
    return code;
}
