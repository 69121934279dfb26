// Several programs on one database: posts per second with 1, 4 and 8 writer
// processes at once (the engine, and plain SQLite code doing the same
// inserts, one transaction each), and how long a second program waits to
// hear of a change for several poll intervals. Prints tables of figures.
// The plain writers keep the same change notice as the engine's: each
// post's transaction bumps the table's change count that other programs
// poll (SQLite: the shared counter row; PostgreSQL: the writer's own row of
// the counts, in the insert's statement, one trip per post). The plain
// PostgreSQL insert also gives back the new row's identity, which a program
// that goes on to show or change the row it posted needs (the engine's
// gives back the whole row). Neither side's closing is timed. After every
// run the table must hold every post and its change count have counted
// each, on both sides, or the run fails.
//
// The program runs itself as the writer and watcher processes:
//   kest_db_multiuser_bench writer <dir> <tag> <count> <journal>
//   kest_db_multiuser_bench plain <dir> <tag> <count> <journal>
// where <journal> is "wal" (a local disk) or "delete" (the rollback journal
// the engine uses on a network filesystem).
//   kest_db_multiuser_bench watch <dir> <interval ms>
// A writer prints "ready", starts on "go" and prints "done"; a watcher
// prints "ready", then "seen <monotonic ns>" for every notice.
// With a PostgreSQL server named by KEST_BENCH_PG or KEST_TEST_PG (libpq
// key=value words) the same posts run in SQL mode too, in a scratch schema:
//   kest_db_multiuser_bench pgwriter <schema> <tag> <count>
//   kest_db_multiuser_bench pgplain <schema> <tag> <count>
// KEST_BENCH_PG_ONLY=1 runs the SQL-mode posts alone; KEST_BENCH_POSTS sets
// the posts per writer (500), KEST_BENCH_RUNS the runs whose median counts (3).

#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/Table.h"
#include "platform/db/TableChangeWatcher.h"
#include "platform/pg/PgDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

void waitForGo()
{
    std::string line;
    std::getline(std::cin, line);
}

// The fields and index of the table the writers post to.
void addPostFields(TTable& t)
{
    t.FieldDefs().Add(QStringLiteral("Tag"), ftString, 8);
    t.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    t.FieldDefs().Add(QStringLiteral("Title"), ftString, 60);
    t.FieldDefs().Add(QStringLiteral("Qty"), ftInteger);
    t.IndexDefs().Add(QStringLiteral("ByTag"), QStringLiteral("Tag;N"), {});
}

// A new database in the folder, in the journal mode named as SQLite names
// it, with the table the writers post to.
void makeTable(const QString& dir, const QString& journal)
{
    {
        TDatabase db;
        db.SetDirectory(dir);
        db.CreateDatabase(journal == QLatin1String("wal") ? kest::db::JournalMode::WriteAhead
                                                          : kest::db::JournalMode::Rollback);
    }
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("Post"));
    addPostFields(t);
    t.CreateTable();
}

QString pgServer()
{
    const QString named = qEnvironmentVariable("KEST_BENCH_PG");
    return named.isEmpty() ? qEnvironmentVariable("KEST_TEST_PG") : named;
}

// The SQL-mode database "PgBench" on the server, in the schema.
std::unique_ptr<TDatabase> openPg(const QString& schema)
{
    kest::db::pg::registerDriver();
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("PgBench"));
    db->SetDriverName(QStringLiteral("POSTGRESQL"));
    for (const QString& part : pgServer().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        db->Params() << part.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') + part.section(QLatin1Char('='), 1);
    }
    db->Params() << QStringLiteral("SCHEMA=") + schema;
    db->Open();
    return db;
}

bool pgExec(PGconn* c, const QByteArray& sql)
{
    PGresult* r = PQexec(c, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// A new scratch schema with the table the writers post to, made by the engine.
void makePgTable(const QString& schema)
{
    PGconn* c = PQconnectdb(pgServer().toUtf8().constData());
    pgExec(c, QStringLiteral("SET client_min_messages = warning; DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema).toUtf8());
    PQfinish(c);
    auto db = openPg(schema);
    TTable t;
    t.SetDatabaseName(QStringLiteral("PgBench"));
    t.SetTableName(QStringLiteral("Post"));
    addPostFields(t);
    t.CreateTable();
}

void dropPgSchema(const QString& schema)
{
    PGconn* c = PQconnectdb(pgServer().toUtf8().constData());
    pgExec(c, QStringLiteral("SET client_min_messages = warning; DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema).toUtf8());
    PQfinish(c);
}

// A user whose post meets a busy file tries again, as the program's users do.
int engineWriter(const QString& dir, const QString& tag, int count)
{
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("Post"));
    t.Open();
    say("ready");
    waitForGo();
    for (int n = 0; n < count; ++n) {
        t.Append();
        t.FieldByName(QStringLiteral("Tag"))->SetAsString(tag);
        t.FieldByName(QStringLiteral("N"))->SetAsInteger(n);
        t.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Work request %1 of %2").arg(n).arg(tag));
        t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(n % 7);
        for (int attempt = 0;; ++attempt) {
            try {
                t.Post();
                break;
            } catch (const EDBEngineError& e) {
                if (e.ErrorCode() != kest::db::errc::TableBusy || attempt == 100) {
                    throw;
                }
            }
        }
    }
    say("done");
    return 0;
}

// The engine's writer in SQL mode: the server waits for its own locks.
int enginePgWriter(const QString& schema, const QString& tag, int count)
{
    auto db = openPg(schema);
    TTable t;
    t.SetDatabaseName(QStringLiteral("PgBench"));
    t.SetTableName(QStringLiteral("Post"));
    t.Open();
    say("ready");
    waitForGo();
    for (int n = 0; n < count; ++n) {
        t.Append();
        t.FieldByName(QStringLiteral("Tag"))->SetAsString(tag);
        t.FieldByName(QStringLiteral("N"))->SetAsInteger(n);
        t.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Work request %1 of %2").arg(n).arg(tag));
        t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(n % 7);
        t.Post();
    }
    say("done");
    return 0;
}

// The change count's bump of a plain writer, as the engine counts a write
// to the table: SQLite's shared counter row.
constexpr const char* kSqliteBump = "INSERT INTO kest_changes (tbl, counter) VALUES ('post', 1) "
                                    "ON CONFLICT (tbl) DO UPDATE SET counter = kest_changes.counter + 1";

// The same inserts through libpq: one prepared statement, each its own
// transaction, that inserts, bumps the writer's own row of the table's
// change count (made by the engine when the schema was) and gives back the
// new row's identity, which a program that goes on to show or change the
// row needs (the engine takes back the whole row).
int plainPgWriter(const QString& schema, const QString& tag, int count)
{
    PGconn* c = PQconnectdb(pgServer().toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK || !pgExec(c, "SET search_path = " + schema.toUtf8())) {
        return 1;
    }
    PGresult* p = PQprepare(c, "ins", QStringLiteral("WITH posted AS (INSERT INTO Post (Tag, N, Title, Qty) VALUES ($1, $2, $3, $4) RETURNING kest_rowid), "
                                           "bump AS (INSERT INTO kest_change_counts (tbl, writer, counter) "
                                           "SELECT 'post', pg_backend_pid(), 1 FROM posted "
                                           "ON CONFLICT (tbl, writer) DO UPDATE SET counter = kest_change_counts.counter + 1) "
                                           "SELECT kest_rowid FROM posted")
                                .toUtf8()
                                .constData(),
                            4, nullptr);
    const bool prepared = PQresultStatus(p) == PGRES_COMMAND_OK;
    PQclear(p);
    if (!prepared) {
        return 1;
    }
    const QByteArray t = tag.toUtf8();
    say("ready");
    waitForGo();
    for (int n = 0; n < count; ++n) {
        const QByteArray num = QByteArray::number(n);
        const QByteArray title = QStringLiteral("Work request %1 of %2").arg(n).arg(tag).toUtf8();
        const QByteArray qty = QByteArray::number(n % 7);
        const char* const values[] = {t.constData(), num.constData(), title.constData(), qty.constData()};
        PGresult* r = PQexecPrepared(c, "ins", 4, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        PQclear(r);
        if (!ok) {
            return 1;
        }
    }
    // Closing is not timed, as the engine's writer closes after it is done.
    say("done");
    PQfinish(c);
    return 0;
}

// The same inserts in plain SQLite: one transaction each, on the file the
// engine made, in the journal mode it was made in, waiting for a busy file
// as long as the engine does (with SQLite's own wait).
int plainWriter(const QString& dir, const QString& tag, int count)
{
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(QDir(dir).filePath(QStringLiteral("kestdata.sqlite")));
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return 1;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_exec(db, (QByteArray("CREATE TABLE IF NOT EXISTS ") + kest::db::kChangeTableColumns).constData(), nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Post (Tag, N, Title, Qty) VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
    sqlite3_stmt* bump = nullptr;
    sqlite3_prepare_v2(db, kSqliteBump, -1, &bump, nullptr);
    const QByteArray t = tag.toUtf8();
    say("ready");
    waitForGo();
    for (int n = 0; n < count; ++n) {
        const QByteArray title = QStringLiteral("Work request %1 of %2").arg(n).arg(tag).toUtf8();
        for (;;) {
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                continue;
            }
            sqlite3_bind_text(ins, 1, t.constData(), int(t.size()), SQLITE_STATIC);
            sqlite3_bind_int(ins, 2, n);
            sqlite3_bind_text(ins, 3, title.constData(), int(title.size()), SQLITE_STATIC);
            sqlite3_bind_int(ins, 4, n % 7);
            const int rc = sqlite3_step(ins);
            sqlite3_reset(ins);
            const int bumped = rc == SQLITE_DONE ? sqlite3_step(bump) : rc;
            sqlite3_reset(bump);
            if (bumped == SQLITE_DONE && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
                break;
            }
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(bump);
    sqlite3_close_v2(db);
    say("done");
    return 0;
}

int watcher(const QString& dir, int intervalMs)
{
    TTable t; // opens the database as the program does
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("Post"));
    t.Open();
    kest::db::TableChangeWatcher w(*t.Database(), QStringLiteral("Post"), intervalMs);
    w.OnTableChanged = [] { say("seen " + QByteArray::number(monotonicNs())); };
    // Ends when the bench closes stdin.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char buf[64];
        if (::read(0, buf, sizeof buf) <= 0) {
            QCoreApplication::quit();
        }
    });
    say("ready");
    return QCoreApplication::exec();
}

// The child's next line, however long it takes: 8 writers' 4,000 commits
// in the rollback journal wait on the disk, which other work on the machine
// (the sitting's earlier programs still writing their files back) can make
// minutes slower. Only a child that ended without the line fails the run.
QByteArray readLine(QProcess& p)
{
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(-1) && p.state() == QProcess::NotRunning && !p.canReadLine()) {
            std::fprintf(stderr, "child %s ended (exit code %d) without its answer: %s\n",
                         qPrintable(p.arguments().join(QLatin1Char(' '))), p.exitCode(),
                         p.readAllStandardError().constData());
            std::exit(1);
        }
    }
    return p.readLine().trimmed();
}

// Posts per second of n writer processes each posting count records at
// once; a writer's arguments are args with its tag and count put in after
// the first two.
double runWriters(const QStringList& args, int writers, int count)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < writers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(),
                 args.mid(0, 2) + QStringList{QStringLiteral("w%1").arg(i), QString::number(count)} + args.mid(2));
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        readLine(*p); // ready
    }
    QElapsedTimer clock;
    clock.start();
    // QProcess keeps what is written until it waits on that process, so
    // every writer is told at once; otherwise each would start only when
    // the one before it had finished.
    for (auto& p : procs) {
        p->write("go\n");
    }
    for (auto& p : procs) {
        p->waitForBytesWritten(10000);
    }
    for (auto& p : procs) {
        if (readLine(*p) != "done") {
            std::fprintf(stderr, "a writer failed\n");
            std::exit(1);
        }
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    for (auto& p : procs) {
        p->waitForFinished(10000);
    }
    return writers * count / seconds;
}

// Ends the run unless the table holds every post and its change count
// counted each.
void checkPosts(const char* mode, qint64 posts, qint64 counted, qint64 wanted)
{
    if (posts != wanted || counted < wanted) {
        std::fprintf(stderr, "%s writers: %lld posts stored and %lld changes counted where %lld were wanted\n", mode,
                     static_cast<long long>(posts), static_cast<long long>(counted), static_cast<long long>(wanted));
        std::exit(1);
    }
}

double postsPerSecond(const char* mode, int writers, int count, const QString& journal)
{
    QTemporaryDir dir;
    makeTable(dir.path(), journal);
    const double perSecond = runWriters({QString::fromLatin1(mode), dir.path(), journal}, writers, count);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("kestdata.sqlite"))).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    const auto number = [db](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        const qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    };
    checkPosts(mode, number("SELECT COUNT(*) FROM Post"), number("SELECT counter FROM kest_changes WHERE tbl = 'post'"),
               qint64(writers) * count);
    sqlite3_close_v2(db);
    return perSecond;
}

double pgPostsPerSecond(const char* mode, int writers, int count)
{
    const QString schema = QStringLiteral("kest_mu_%1").arg(getpid());
    makePgTable(schema);
    const double perSecond = runWriters({QString::fromLatin1(mode), schema}, writers, count);
    PGconn* c = PQconnectdb(pgServer().toUtf8().constData());
    pgExec(c, "SET search_path = " + schema.toUtf8());
    const auto number = [c](const char* sql) {
        PGresult* r = PQexec(c, sql);
        const qint64 n = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : -1;
        PQclear(r);
        return n;
    };
    checkPosts(mode, number("SELECT COUNT(*) FROM Post"),
               number("SELECT coalesce(sum(counter), 0) FROM kest_change_counts WHERE tbl = 'post'"), qint64(writers) * count);
    PQfinish(c);
    dropPgSchema(schema);
    return perSecond;
}

struct Latency {
    double meanMs = 0;
    double maxMs = 0;
};

// How long after a post commits the watching program hears of it.
Latency noticeDelay(int intervalMs, int changes)
{
    QTemporaryDir dir;
    makeTable(dir.path(), QStringLiteral("wal"));
    QProcess watch;
    watch.start(QCoreApplication::applicationFilePath(), {QStringLiteral("watch"), dir.path(), QString::number(intervalMs)});
    readLine(watch); // ready
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("Post"));
    t.Open();
    std::vector<double> delays;
    for (int n = 0; n < changes; ++n) {
        // Posts fall at different points of the poll cycle.
        QThread::msleep(unsigned(intervalMs / 3 + 7 * n % 23));
        t.Append();
        t.FieldByName(QStringLiteral("Tag"))->SetAsString(QStringLiteral("x"));
        t.FieldByName(QStringLiteral("N"))->SetAsInteger(n);
        t.Post();
        const qint64 committed = monotonicNs();
        const QByteArray line = readLine(watch);
        delays.push_back(double(line.mid(5).toLongLong() - committed) / 1e6);
    }
    watch.closeWriteChannel();
    watch.waitForFinished(10000);
    Latency l;
    l.meanMs = std::accumulate(delays.begin(), delays.end(), 0.0) / double(delays.size());
    l.maxMs = *std::max_element(delays.begin(), delays.end());
    return l;
}

int runs()
{
    const int n = qEnvironmentVariableIntValue("KEST_BENCH_RUNS");
    return n > 0 ? n : 3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void useJournal(const QString& journal)
{
    const kest::db::SqliteConnection::NetworkProbe network = [](const QString&) { return true; };
    kest::db::SqliteConnection::setNetworkProbe(journal == QLatin1String("delete") ? network : nullptr);
}

int bench()
{
    // Longer runs (KEST_BENCH_POSTS) steady the figures on a busy machine.
    const int perWriter = qEnvironmentVariableIntValue("KEST_BENCH_POSTS") > 0 ? qEnvironmentVariableIntValue("KEST_BENCH_POSTS") : 500;
    const bool pgOnly = qgetenv("KEST_BENCH_PG_ONLY") == "1";
    const int kRuns = runs();
    if (!pgOnly) {
        std::printf("Posts per second, %d posts per writer process, one transaction per post (median of %d runs)\n",
                    perWriter, kRuns);
        std::printf("%-8s %-10s %12s %12s %8s\n", "journal", "writers", "engine", "plain", "ratio");
        for (const QString& journal : {QStringLiteral("wal"), QStringLiteral("delete")}) {
            useJournal(journal);
            for (const int writers : {1, 4, 8}) {
                // Commits wait on the disk, which other work on the machine
                // shares: engine and plain runs take turns, and the median counts.
                std::vector<double> engineRuns, plainRuns;
                for (int run = 0; run < kRuns; ++run) {
                    engineRuns.push_back(postsPerSecond("writer", writers, perWriter, journal));
                    plainRuns.push_back(postsPerSecond("plain", writers, perWriter, journal));
                }
                const double engine = median(engineRuns);
                const double plain = median(plainRuns);
                std::printf("%-8s %-10d %12.0f %12.0f %8.2f\n", journal.toLatin1().constData(), writers, engine, plain,
                            engine / plain);
                std::fflush(stdout);
            }
        }
    }
    if (!pgServer().isEmpty()) {
        std::printf("\nSQL mode (PostgreSQL), the same posts, %d per writer (median of %d runs)\n", perWriter, kRuns);
        std::printf("%-10s %12s %12s %8s %14s %14s\n", "writers", "engine", "plain", "ratio", "engine vs 1", "plain vs 1");
        double engineOne = 0;
        double plainOne = 0;
        for (const int writers : {1, 4, 8}) {
            std::vector<double> engineRuns, plainRuns;
            for (int run = 0; run < kRuns; ++run) {
                engineRuns.push_back(pgPostsPerSecond("pgwriter", writers, perWriter));
                plainRuns.push_back(pgPostsPerSecond("pgplain", writers, perWriter));
            }
            const double engine = median(engineRuns);
            const double plain = median(plainRuns);
            if (writers == 1) {
                engineOne = engine;
                plainOne = plain;
            }
            std::printf("%-10d %12.0f %12.0f %8.2f %14.2f %14.2f\n", writers, engine, plain, engine / plain, engine / engineOne,
                        plain / plainOne);
            std::fflush(stdout);
        }
    }
    if (pgOnly) {
        return 0;
    }
    useJournal(QStringLiteral("wal"));
    std::printf("\nDelay from a commit until another program's watcher hears of it (ms)\n");
    std::printf("%-14s %10s %10s\n", "poll interval", "mean", "max");
    for (const int interval : {10, 50, 100, 250}) {
        const Latency l = noticeDelay(interval, 20);
        std::printf("%-14d %10.1f %10.1f\n", interval, l.meanMs, l.maxMs);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    try {
        if (a.size() == 5 && a[0] == QLatin1String("writer")) {
            useJournal(a[4]);
            return engineWriter(a[1], a[2], a[3].toInt());
        }
        if (a.size() == 5 && a[0] == QLatin1String("plain")) {
            return plainWriter(a[1], a[2], a[3].toInt());
        }
        if (a.size() == 4 && a[0] == QLatin1String("pgwriter")) {
            return enginePgWriter(a[1], a[2], a[3].toInt());
        }
        if (a.size() == 4 && a[0] == QLatin1String("pgplain")) {
            return plainPgWriter(a[1], a[2], a[3].toInt());
        }
        if (a.size() == 3 && a[0] == QLatin1String("watch")) {
            return watcher(a[1], a[2].toInt());
        }
        return bench();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
