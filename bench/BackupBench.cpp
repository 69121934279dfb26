// Times the copy a backup makes of the demo database (KEST_BENCH_REQUESTS
// work requests, 100,000 by default): the engine's copy (made under a
// temporary name, renamed over the target when whole) against plain SQLite's
// online backup doing the same, as its shell's .backup does it (100 pages a
// step into a new file, then renamed into place).

#include "DemoDatabase.h"
#include "RatioMain.h"
#include "platform/db/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

using Fixture = kest::bench::DemoDatabase;

Fixture& fx()
{
    static Fixture f;
    return f;
}

void Ours_Copy(benchmark::State& state)
{
    auto* sqlite = dynamic_cast<kest::db::SqliteConnection*>(&fx().db->connection());
    if (sqlite == nullptr) {
        state.SkipWithError("not a shared-directory database");
        return;
    }
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kestdata.sqlite"));
    for (auto _ : state) {
        if (!sqlite->backupTo(target, [](int) { return true; })) {
            state.SkipWithError("the copy was cancelled");
            return;
        }
    }
    state.counters["MB"] = double(QFile(target).size()) / 1e6;
}

void Plain_Copy(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray temp = dir.filePath(QStringLiteral("copy.tmp")).toLocal8Bit();
    const QByteArray target = dir.filePath(QStringLiteral("kestdata.sqlite")).toLocal8Bit();
    sqlite3* source = nullptr;
    sqlite3_open_v2(fx().file().toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        std::remove(temp.constData());
        sqlite3* dest = nullptr;
        sqlite3_open_v2(temp.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
        int rc = SQLITE_OK;
        while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            rc = sqlite3_backup_step(b, 100);
        }
        sqlite3_backup_finish(b);
        sqlite3_close_v2(dest);
        std::rename(temp.constData(), target.constData());
    }
    sqlite3_close_v2(source);
}

BENCHMARK(Ours_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Copy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "engine", {{"Backup copy", "Ours_Copy", "Plain_Copy"}});
}
