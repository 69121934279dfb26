#pragma once
// The benchmarks' data: a new server directory with the demo data set, open
// as the database "Bench", and a plain read-only SQLite handle on the same
// file for the comparison side. The number of work requests is
// KEST_BENCH_REQUESTS (100,000 when unset); KEST_BENCH_SERVER names a server
// directory made before (a benchmark's child processes share the parent's).

#include "platform/db/Database.h"
#include "tools/NewServer.h"

#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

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

struct DemoDatabase {
    QTemporaryDir dir;
    QString server;
    std::unique_ptr<TDatabase> db;
    sqlite3* plain = nullptr;

    DemoDatabase()
    {
        server = qEnvironmentVariable("KEST_BENCH_SERVER");
        if (!server.isEmpty()) {
            // The dictionary's names as the made directory's tables have them.
            kest::tools::useColumnNames();
        } else {
            kest::tools::NewServerOptions options;
            options.Directory = dir.path() + "/server";
            options.DemoRequests = demoRequests();
            options.Journal = kest::db::JournalMode::WriteAhead; // the figures are for one machine's disk
            kest::tools::makeServerDirectory(options);
            server = options.Directory;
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
