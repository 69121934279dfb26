// Times saving one work request in the detail window of the running client
// on a demo server directory of KEST_BENCH_REQUESTS requests (100,000 by
// default), and in SQL mode too when a PostgreSQL server is named
// (KEST_TEST_PG). One save is what its user waits for: the Edit button
// (which locks the request and reads it again), then, after a new title is
// typed, the Save button and the events that follow until the main
// window's first tab (the open requests, behind the detail window) is drawn
// with the saved title and its record count again. The typing is the
// user's time and is not timed; both clicks and every event after the save,
// paints included, are. Before its figure counts, the run checks that every
// save reached the database and that the main window's record-count panel
// shows the tab's exact count. Besides the wall time, each side reports the
// process's CPU time over the same span (cpu_ms; the database server's is
// in neither), steadier than the wall time on a shared machine.
//
// The plain side (Plain_Save) is a careful program doing the same writes on
// the same database with the client ended: in one transaction (SQLite:
// BEGIN IMMEDIATE; PostgreSQL: BEGIN and SELECT ... FOR UPDATE) it reads the
// request, updates its title and stamps, adds the change-history row with
// the next change number and bumps the shared change count of both tables,
// then commits; prepared statements throughout.

#include "DemoDatabase.h"
#include "RatioMain.h"

#include "client/detail/ProbForm.h"
#include "client/main/PevForm.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "data/settings/IniMemo.h"
#include "tests/journey/DetailJourney.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

using kest::test::ClientFixture;
using kest::test::JourneyClient;
using kest::test::ServerKind;

// The CPU time of the whole process (its threads' too), in nanoseconds:
// on a shared machine the wall time swings with the other loads, the CPU
// time much less.
qint64 cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Reports the CPU time spent per save as the counter "cpu_ms".
void reportCpu(benchmark::State& state, qint64 Nanoseconds)
{
    state.counters["cpu_ms"] = benchmark::Counter(double(Nanoseconds) / 1e6, benchmark::Counter::kAvgIterations);
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "kest_detail_save_bench: %s\n", what.c_str());
    std::abort();
}

int demoRequests()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KEST_BENCH_REQUESTS", &ok);
    return ok && n > 0 ? n : 100000;
}

// The request saved: the first row of the first tab.
struct Site {
    JourneyClient client;
    TPevForm* main = nullptr;
    TProbForm* detail = nullptr;
    int saves = 0;
    QString id;
    // The plain side's statements, made in the tables' column names.
    QString lockRow, updateRow, nextChange, insertChange, bumpCount, readTitle, countTab;

    explicit Site(ServerKind Kind) : client(demoRequests(), Kind)
    {
        if (!client.available()) {
            return;
        }
        JourneyClient::inColumnNames([&] {
            const bool sql = Kind == ServerKind::Sql;
            const QString p1 = sql ? "$1" : "?1", p2 = sql ? "$2" : "?2", p3 = sql ? "$3" : "?3", p4 = sql ? "$4" : "?4";
            lockRow = QString("SELECT * FROM %1 WHERE %2 = %3%4").arg(tblLog, fld_ID, p1, sql ? " FOR UPDATE" : "");
            updateRow = QString("UPDATE %1 SET %2 = %3, %4 = %5, %6 = %7 WHERE %8 = %9")
                            .arg(tblLog, fld_Title, p1, fld_UPDATED, p2, fld_UPDATED_BY, p3, fld_ID, p4);
            nextChange = QString("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(fld_Change_Id, tblLogChg);
            insertChange = QString("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (%7, %8, %9, %10, 'Title')")
                               .arg(tblLogChg, fld_ID, fld_Change_Id, fld_UPDATED, fld_UPDATED_BY, fld_Change_Info,
                                    p1, p2, p3, p4);
            // The count both tables' watchers read.
            const QString tables = QString("('%1', 1), ('%2', 1)").arg(tblLog.toLower(), tblLogChg.toLower());
            bumpCount = sql ? QString("INSERT INTO kest_change_counts (tbl, writer, counter) SELECT t, pg_backend_pid(), n "
                                      "FROM (VALUES %1) v(t, n) ON CONFLICT (tbl, writer) "
                                      "DO UPDATE SET counter = kest_change_counts.counter + 1").arg(tables)
                            : QString("INSERT INTO kest_changes (tbl, counter) VALUES %1 "
                                      "ON CONFLICT (tbl) DO UPDATE SET counter = kest_changes.counter + 1").arg(tables);
            readTitle = QString("SELECT %1 FROM %2 WHERE %3 = %4").arg(fld_Title, tblLog, fld_ID, p1);
            // Open Requests' range starts at the empty priority, so a blank
            // (NULL) priority is inside it, as the tab shows it.
            countTab = QString("SELECT COUNT(*) FROM %1 WHERE %2 < 'Z' OR %2 IS NULL").arg(tblLog, fld_PRIORITY);
        });
    }

    bool available() const { return client.available(); }

    // One query's single value, as the administrator's tool reads it.
    QString value(const QString& sql, const QVariant& param = QVariant())
    {
        const QStringList values = client.column([&] { return QString(sql).replace("?1", ":p").replace("$1", ":p"); },
                                                 param.isValid() ? QList<QPair<QString, QVariant>>{{"p", param}}
                                                                 : QList<QPair<QString, QVariant>>{});
        return values.value(0);
    }

    void startClient()
    {
        if (main != nullptr) {
            return;
        }
        main = client.start();
        if (main == nullptr) {
            fail("the client did not start");
        }
        settle();
        detail = kest::test::openRow(*main, 0);
        if (detail == nullptr) {
            fail("the first row did not open in the detail window");
        }
        id = detail->TabLog.FieldByName(fld_ID)->AsString();
    }
    void stopClient()
    {
        if (main == nullptr) {
            return;
        }
        client.stop();
        main = nullptr;
        detail = nullptr;
    }

    // Lets the events run until the main window's whole count is in.
    void settle()
    {
        QApplication::processEvents();
        while (main->Grid->CountPending()) {
            QApplication::processEvents();
        }
        QApplication::processEvents();
    }

    QString countText() const { return main->StatusPanel->CountPanel()->Text(); }
};

std::unique_ptr<Site>& current()
{
    static std::unique_ptr<Site> site;
    return site;
}

// The site of Kind; another kind's goes first.
Site* site(ServerKind Kind, benchmark::State& state)
{
    std::unique_ptr<Site>& s = current();
    if (!s || s->client.fixture().kind() != Kind) {
        if (s) {
            s->stopClient();
        }
        s.reset();
        s = std::make_unique<Site>(Kind);
    }
    if (!s->available()) {
        state.SkipWithError("no PostgreSQL server (KEST_TEST_PG)");
        return nullptr;
    }
    return s.get();
}

void engineSave(benchmark::State& state, ServerKind Kind)
{
    Site* s = site(Kind, state);
    if (s == nullptr) {
        return;
    }
    s->startClient();
    TProbForm& detail = *s->detail;
    QString title;
    qint64 cpu = 0;
    for (auto _ : state) {
        title = QStringLiteral("Saved title %1").arg(++s->saves);
        QElapsedTimer clock;
        qint64 cpuStart = cpuNow();
        clock.start();
        QTest::mouseClick(detail.EditButton, Qt::LeftButton);
        if (detail.Mode() != TProbMode::Edit) {
            fail("the Edit button did not start an edit");
        }
        qint64 spent = clock.nsecsElapsed();
        cpu += cpuNow() - cpuStart;
        // The typing is the user's time, not the program's.
        detail.Log_TITLE->setFocus();
        detail.Log_TITLE->selectAll();
        QTest::keyClicks(detail.Log_TITLE, title);
        cpuStart = cpuNow();
        clock.restart();
        QTest::mouseClick(detail.SaveButton, Qt::LeftButton);
        if (detail.Mode() != TProbMode::View) {
            fail("the Save button did not save");
        }
        s->settle();
        spent += clock.nsecsElapsed();
        cpu += cpuNow() - cpuStart;
        state.SetIterationTime(double(spent) / 1e9);
    }
    reportCpu(state, cpu);
    // What the saves produced: the title stored, the main window's tab
    // showing it, and the tab's exact count on the panel.
    const QString stored = s->value(s->readTitle, s->id.toInt());
    if (stored != title) {
        fail("the database holds \"" + stored.toStdString() + "\" where \"" + title.toStdString() + "\" was saved");
    }
    if (s->main->Grid->GetCell(kest::test::columnOf(*s->main->Grid, fld_Title), 0) != title) {
        fail("the main window's tab does not show the saved title");
    }
    const QString count = s->value(s->countTab) + QStringLiteral(" Records");
    if (s->countText() != count) {
        fail("the record-count panel shows \"" + s->countText().toStdString() + "\" where the tab holds " +
             count.toStdString());
    }
    state.counters["requests"] = demoRequests();
}

// ---- the plain side

void plainSqlite(benchmark::State& state, Site& s)
{
    sqlite3* db = nullptr;
    const QString file = QDir(s.client.fixture().serverDir()).filePath(kest::tools::DatabaseFolder + "/kestdata.sqlite");
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fail("cannot open " + file.toStdString());
    }
    sqlite3_busy_timeout(db, 5000);
    const auto prepare = [db](const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            fail(sqlite3_errmsg(db));
        }
        return st;
    };
    sqlite3_stmt* begin = prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = prepare("COMMIT");
    sqlite3_stmt* lock = prepare(s.lockRow);
    sqlite3_stmt* update = prepare(s.updateRow);
    sqlite3_stmt* next = prepare(s.nextChange);
    sqlite3_stmt* insert = prepare(s.insertChange);
    sqlite3_stmt* bump = prepare(s.bumpCount);
    const auto step = [db](sqlite3_stmt* st) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            fail(sqlite3_errmsg(db));
        }
        sqlite3_reset(st);
    };
    const qint64 id = s.id.toLongLong();
    QString title;
    qint64 cpu = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        const qint64 cpuStart = cpuNow();
        clock.start();
        title = QStringLiteral("Plain title %1").arg(++s.saves);
        const QByteArray t = title.toUtf8();
        const QByteArray now = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
        step(begin);
        sqlite3_bind_int64(lock, 1, id);
        if (sqlite3_step(lock) == SQLITE_ROW) {
            kest::bench::readPlainRow(lock);
        }
        sqlite3_reset(lock);
        sqlite3_bind_text(update, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, now.constData(), int(now.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 3, "TESTER", -1, SQLITE_STATIC);
        sqlite3_bind_int64(update, 4, id);
        step(update);
        sqlite3_step(next);
        const qint64 change = sqlite3_column_int64(next, 0);
        sqlite3_reset(next);
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, change);
        sqlite3_bind_text(insert, 3, now.constData(), int(now.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, "TESTER", -1, SQLITE_STATIC);
        step(insert);
        step(bump);
        step(commit);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        cpu += cpuNow() - cpuStart;
    }
    reportCpu(state, cpu);
    for (sqlite3_stmt* st : {begin, commit, lock, update, next, insert, bump}) {
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    if (s.value(s.readTitle, s.id.toInt()) != title) {
        fail("the plain program's title was not stored");
    }
}

void plainPg(benchmark::State& state, Site& s)
{
    const QString database = TIniMemo(s.client.fixture().settingsFile()).ReadString("POSTGRESQL", "DatabaseName", "");
    PGconn* pg = PQconnectdb((qEnvironmentVariable("KEST_TEST_PG") + " dbname=" + database).toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        fail(PQerrorMessage(pg));
    }
    int prepared = 0;
    const auto prepare = [&](const QString& sql, int params) {
        const std::string name = "s" + std::to_string(++prepared);
        PGresult* r = PQprepare(pg, name.c_str(), sql.toUtf8().constData(), params, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            fail(PQerrorMessage(pg));
        }
        PQclear(r);
        return name;
    };
    const auto run = [&](const std::string& name, std::initializer_list<std::string> params) {
        std::vector<const char*> values;
        for (const std::string& p : params) {
            values.push_back(p.c_str());
        }
        PGresult* r = PQexecPrepared(pg, name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
            fail(PQerrorMessage(pg));
        }
        return r;
    };
    const std::string begin = prepare("BEGIN", 0), commit = prepare("COMMIT", 0);
    const std::string lock = prepare(s.lockRow, 1), update = prepare(s.updateRow, 4), next = prepare(s.nextChange, 0),
                      insert = prepare(s.insertChange, 4), bump = prepare(s.bumpCount, 0);
    const std::string id = s.id.toStdString();
    QString title;
    qint64 cpu = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        const qint64 cpuStart = cpuNow();
        clock.start();
        title = QStringLiteral("Plain title %1").arg(++s.saves);
        const std::string now = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
        PQclear(run(begin, {}));
        PGresult* row = run(lock, {id});
        for (int c = 0; c < PQnfields(row); ++c) {
            benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(row, 0, c)));
        }
        PQclear(row);
        PQclear(run(update, {title.toStdString(), now, "TESTER", id}));
        PGresult* n = run(next, {});
        const std::string change = PQgetvalue(n, 0, 0);
        PQclear(n);
        PQclear(run(insert, {id, change, now, "TESTER"}));
        PQclear(run(bump, {}));
        PQclear(run(commit, {}));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        cpu += cpuNow() - cpuStart;
    }
    reportCpu(state, cpu);
    PQfinish(pg);
    if (s.value(s.readTitle, s.id.toInt()) != title) {
        fail("the plain program's title was not stored");
    }
}

void plainSave(benchmark::State& state, ServerKind Kind)
{
    Site* s = site(Kind, state);
    if (s == nullptr) {
        return;
    }
    if (s->id.isEmpty()) {
        s->startClient();
    }
    s->stopClient();
    Kind == ServerKind::Sql ? plainPg(state, *s) : plainSqlite(state, *s);
    // The plain side runs after the client's: the site goes with it.
    current().reset();
}

void Engine_Save(benchmark::State& state)
{
    engineSave(state, ServerKind::Shared);
}
void Plain_Save(benchmark::State& state)
{
    plainSave(state, ServerKind::Shared);
}
void Engine_SaveSql(benchmark::State& state)
{
    engineSave(state, ServerKind::Sql);
}
void Plain_SaveSql(benchmark::State& state)
{
    plainSave(state, ServerKind::Sql);
}

} // namespace

BENCHMARK(Engine_Save)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Save)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_SaveSql)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_SaveSql)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    const int code = kest::bench::runWithRatios<TKestApplication>(
        argc, argv, "client",
        {{"detail save", "Engine_Save/manual_time", "Plain_Save/manual_time"},
         {"detail save, SQL mode", "Engine_SaveSql/manual_time", "Plain_SaveSql/manual_time"}});
    // A client run without its plain side: its windows outlived the
    // application object, so the process ends without taking them down.
    if (current()) {
        std::_Exit(code);
    }
    return code;
}
