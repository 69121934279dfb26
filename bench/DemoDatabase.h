#pragma once
// The benchmarks' data: a new server directory with the 100,000-request demo
// data set, open as the database "Bench", and a plain read-only SQLite handle
// on the same file for the comparison side.

#include "platform/db/Database.h"
#include "tools/NewServer.h"

#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

namespace kest::bench {

inline constexpr int DemoRequests = 100000;

struct DemoDatabase {
    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    sqlite3* plain = nullptr;

    DemoDatabase()
    {
        kest::tools::NewServerOptions options;
        options.Directory = dir.path() + "/server";
        options.DemoRequests = DemoRequests;
        options.Journal = kest::db::JournalMode::WriteAhead; // the figures are for one machine's disk
        kest::tools::makeServerDirectory(options);
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName("Bench");
        db->SetDirectory(options.Directory + "/" + kest::tools::DatabaseFolder);
        db->Open();
        const QByteArray file = (db->Directory() + "/kestdata.sqlite").toUtf8();
        sqlite3_open_v2(file.constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
    }
    ~DemoDatabase() { sqlite3_close_v2(plain); }
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;
};

} // namespace kest::bench
