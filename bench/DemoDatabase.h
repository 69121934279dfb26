#pragma once
// The benchmarks' data: a new server directory with the demo data set, open
// as the database "Bench", and a plain read-only SQLite handle on the same
// file for the comparison side. The number of work requests is
// KEST_BENCH_REQUESTS (100,000 when unset); KEST_BENCH_SERVER names a server
// directory made before (a benchmark's child processes share the parent's).
// KEST_BENCH_CACHE names a folder that keeps each directory made, so a large
// one is made once for many runs: each run works on its own copy, and a kept
// directory serves only runs of the same size whose build makes new server
// directories with the same program (the key holds a hash of it), so data of
// an older generator is never measured. The SQL-mode copies are kept on the
// server by the same key (PgDemoDatabase.h).

#include "platform/db/Database.h"
#include "tools/NewServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace kest::bench {

inline int demoRequests()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KEST_BENCH_REQUESTS", &ok);
    return ok && n > 0 ? n : 100000;
}

// Every column of the current row from First on into the Qt value a
// program uses, as the engine's fields hold them: the plain side's share
// of the work a view does per row.
inline void readPlainRow(sqlite3_stmt* s, int first = 0)
{
    for (int c = first; c < sqlite3_column_count(s); ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(QVariant(sqlite3_column_int64(s, c)));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(QVariant(sqlite3_column_double(s, c)));
            break;
        case SQLITE_TEXT:
            benchmark::DoNotOptimize(QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c))));
            break;
        default:
            break;
        }
    }
}

// The engine's case-folding SQL function, for plain statements that run the
// view's conditions: the same rule for ASCII text, which the demo data is.
inline void foldAscii(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QByteArray text(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// A demo server directory of Requests requests made in Directory: as the
// new-server tool makes one, with a write-ahead log (the figures are for one
// machine's disk).
inline void makeDemoServer(const QString& Directory, int Requests)
{
    kest::tools::NewServerOptions options;
    options.Directory = Directory;
    options.DemoRequests = Requests;
    options.Journal = kest::db::JournalMode::WriteAhead;
    kest::tools::makeServerDirectory(options);
}

[[noreturn]] inline void cacheFailed(const QString& Why)
{
    std::fprintf(stderr, "demo cache: %s\n", qPrintable(Why));
    std::exit(1);
}

// Copies the folder From, with everything below it, to the new folder To.
inline void copyTree(const QString& From, const QString& To)
{
    if (!QDir().mkpath(To)) {
        cacheFailed(QStringLiteral("cannot make %1").arg(To));
    }
    const QDir from(From);
    for (QDirIterator it(From, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        const QString target = To + u'/' + from.relativeFilePath(entry.filePath());
        const bool copied = entry.isDir() ? QDir().mkpath(target) : QFile::copy(entry.filePath(), target);
        if (!copied) {
            cacheFailed(QStringLiteral("cannot copy %1 to %2").arg(entry.filePath(), target));
        }
    }
}

// The name kept demo data of Requests requests goes by: the size and a
// hash of the program that makes new server directories in this build.
inline QString demoCacheKey(int Requests)
{
    QFile generator(QStringLiteral(KEST_NEWSERVER_PROGRAM));
    if (!generator.open(QIODevice::ReadOnly)) {
        cacheFailed(QStringLiteral("cannot read %1 to key the cache").arg(generator.fileName()));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&generator);
    return QStringLiteral("%1_%2").arg(Requests).arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

// The kept directory of the key's requests in the cache folder Cache, made
// there first when missing (in a folder of its own, renamed into place when
// whole, so a run that stops half-way or runs beside another leaves no part
// of one).
inline QString cachedDemoServer(const QString& Cache, const QString& Key, int Requests)
{
    const QString kept = QStringLiteral("%1/demo_%2_wal").arg(Cache, Key);
    if (QFileInfo::exists(kept)) {
        return kept;
    }
    const QString making = QStringLiteral("%1.making-%2").arg(kept).arg(getpid());
    QDir(making).removeRecursively();
    makeDemoServer(making, Requests);
    if (!QDir().rename(making, kept)) {
        QDir(making).removeRecursively();
        if (!QFileInfo::exists(kept)) {
            cacheFailed(QStringLiteral("cannot keep %1").arg(kept));
        }
    }
    return kept;
}

struct DemoDatabase {
    QTemporaryDir dir;
    QString server;
    QString cacheKey;   // the kept data's key when KEST_BENCH_CACHE is set
    std::unique_ptr<TDatabase> db;
    sqlite3* plain = nullptr;

    DemoDatabase()
    {
        server = qEnvironmentVariable("KEST_BENCH_SERVER");
        if (!server.isEmpty()) {
            // The dictionary's names as the made directory's tables have them.
            kest::tools::useColumnNames();
        } else {
            server = dir.path() + "/server";
            const QString cache = qEnvironmentVariable("KEST_BENCH_CACHE");
            if (cache.isEmpty()) {
                makeDemoServer(server, demoRequests());
            } else {
                cacheKey = demoCacheKey(demoRequests());
                copyTree(cachedDemoServer(cache, cacheKey, demoRequests()), server);
                kest::tools::useColumnNames();
            }
        }
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName("Bench");
        db->SetDirectory(server + "/" + kest::tools::DatabaseFolder);
        db->Open();
        sqlite3_open_v2(file().toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_create_function_v2(plain, "kest_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &foldAscii,
                                   nullptr, nullptr, nullptr);
    }
    ~DemoDatabase() { sqlite3_close_v2(plain); }
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;

    // The SQLite file of the database.
    QString file() const { return db->Directory() + "/kestdata.sqlite"; }
};

} // namespace kest::bench
