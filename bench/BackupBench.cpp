// Times a backup of the demo database (KEST_BENCH_REQUESTS work requests,
// 100,000 by default) against plain SQLite doing the same, two ways:
//
// - The copy alone: the engine's copy (made under a temporary name, renamed
//   over the target when whole) against plain SQLite's online backup doing
//   the same, as its shell's .backup does it (100 pages a step into a new
//   file, then renamed into place).
// - The whole unattended run, from the program's start to its exit: KestAdm
//   started as a scheduler starts it ("/P <server> /A /B <folder>"), which
//   copies each database file of the server directory (the demo directory
//   has one) into the backup folder, against the sqlite3 shell started as
//   "sqlite3 <file> .backup <copy>" for each of the same files. Each side
//   replaces the copy of the run before, as a nightly backup does: the
//   program writes a new file and renames it over the old one when whole;
//   the plain side removes the old file and has the shell write a new one
//   (its quickest way: over an existing file its journal would first save
//   every old page).
//
// Run only one pair with --benchmark_filter=Copy or --benchmark_filter=Run.
// KEST_BENCH_ADM names another KestAdm program to time (an older build, for
// a before/after pair in one sitting); the one built beside this by default.

#include "DemoDatabase.h"
#include "RatioMain.h"
#include "platform/db/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// Runs Program with Arguments to its end; false (and the run marked as
// failed) unless it ended by itself with exit code 0.
bool runToEnd(benchmark::State& state, const QString& program, const QStringList& arguments,
              const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(30 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        const QByteArray why = QFileInfo(program).fileName().toLocal8Bit() + " failed: " + process.readAllStandardError();
        state.SkipWithError(why.constData());
        return false;
    }
    return true;
}

void Ours_Run(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup"));
    // The program's own places, so that no other utility on the machine
    // counts as its running instance.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QStringList arguments{QStringLiteral("/P"), fx().server, QStringLiteral("/A"), QStringLiteral("/B"), backup};
    const QString program = qEnvironmentVariableIsEmpty("KEST_BENCH_ADM") ? QStringLiteral(KEST_ADM_PROGRAM)
                                                                         : qEnvironmentVariable("KEST_BENCH_ADM");
    for (auto _ : state) {
        if (!runToEnd(state, program, arguments, env)) {
            return;
        }
    }
    const QString copy = QDir(backup).filePath(QStringLiteral("Database/kestdata.sqlite"));
    if (!QFile::exists(copy)) {
        state.SkipWithError("no copy was made");
        return;
    }
    state.counters["MB"] = double(QFile(copy).size()) / 1e6;
}

void Plain_Run(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kestdata.sqlite"));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList arguments{fx().file(), QStringLiteral(".backup '%1'").arg(target)};
    for (auto _ : state) {
        QFile::remove(target);
        if (!runToEnd(state, QStringLiteral("sqlite3"), arguments, env)) {
            return;
        }
    }
}

BENCHMARK(Ours_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Run)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "engine",
                                      {{"Backup copy", "Ours_Copy", "Plain_Copy"},
                                       {"Unattended backup run", "Ours_Run", "Plain_Run"}});
}
