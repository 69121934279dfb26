#pragma once
// The demo work requests in SQL mode: the Log table of a DemoDatabase
// copied by the engine into a scratch schema of the PostgreSQL server named
// by KEST_BENCH_PG or KEST_TEST_PG, open as the database "BenchPg", and a
// plain libpq connection on the same schema. Without a server, active() is
// false and the SQL-mode benchmarks skip. When the demo data comes from the
// cache (KEST_BENCH_CACHE), the schema is kept too, named by the same key,
// and each table copied into it once: the benchmarks only read it. A copy
// that a run left half-made is made again (a table counts as kept only once
// its copy is whole).

#include "DemoDatabase.h"
#include "data/tables/KestDB.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/pg/PgDriver.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kest::bench {

struct PgDemoDatabase {
    QString schema;
    std::unique_ptr<TDatabase> db;
    PGconn* plain = nullptr;

    explicit PgDemoDatabase(DemoDatabase& demo)
    {
        const QString named = qEnvironmentVariable("KEST_BENCH_PG");
        const QString server = named.isEmpty() ? qEnvironmentVariable("KEST_TEST_PG") : named;
        if (server.isEmpty()) {
            return;
        }
        kept_ = !demo.cacheKey.isEmpty();
        schema = kept_ ? QStringLiteral("kest_kept_demo_%1").arg(demo.cacheKey)
                       : QStringLiteral("kest_demo_%1").arg(getpid());
        plain = PQconnectdb(server.toUtf8().constData());
        if (kept_) {
            exec(QStringLiteral("SET client_min_messages = warning; CREATE SCHEMA IF NOT EXISTS %1; SET search_path = %1; "
                                "CREATE TABLE IF NOT EXISTS kest_kept_tables (tbl TEXT PRIMARY KEY)").arg(schema));
        } else {
            exec(QStringLiteral("SET client_min_messages = warning; DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1; SET search_path = %1").arg(schema));
        }
        kest::db::pg::registerDriver();
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName("BenchPg");
        db->SetDriverName("POSTGRESQL");
        for (const QString& part : server.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            db->Params() << part.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') + part.section(QLatin1Char('='), 1);
        }
        db->Params() << QStringLiteral("SCHEMA=") + schema;
        db->Open();
        demo_ = &demo;
        copyTable(tblLog);
    }
    ~PgDemoDatabase()
    {
        if (plain != nullptr) {
            db.reset();
            if (!kept_) {
                exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
            }
            PQfinish(plain);
        }
    }
    PgDemoDatabase(const PgDemoDatabase&) = delete;
    PgDemoDatabase& operator=(const PgDemoDatabase&) = delete;

    bool active() const { return plain != nullptr; }

    // Copies a table of the demo database into the schema (made by the
    // engine, with its indexes), and has the server analyse it.
    void copyTable(const QString& name)
    {
        if (!kept_) {
            copyWhole(name);
            return;
        }
        // Runs beside each other copy a kept table one at a time.
        exec(QStringLiteral("SELECT pg_advisory_lock(hashtext('%1'))").arg(schema));
        const QByteArray table = name.toUtf8();
        const char* values[] = {table.constData()};
        PGresult* r = PQexecParams(plain, "SELECT 1 FROM kest_kept_tables WHERE tbl = $1", 1, nullptr, values, nullptr,
                                   nullptr, 0);
        const bool whole = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        PQclear(r);
        if (!whole) {
            TTable half;
            half.SetDatabaseName("BenchPg");
            half.SetTableName(name);
            if (half.Exists()) {
                half.DeleteTable();
            }
            copyWhole(name);
            exec(QStringLiteral("INSERT INTO kest_kept_tables VALUES ('%1')").arg(name));
        }
        exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext('%1'))").arg(schema));
    }

    void exec(const QString& sql)
    {
        PGresult* r = PQexec(plain, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), PQerrorMessage(plain));
            std::exit(1);
        }
        PQclear(r);
    }

private:
    void copyWhole(const QString& name)
    {
        TTable source;
        source.SetDatabaseName(demo_->db->DatabaseName());
        source.SetTableName(name);
        source.Open();
        TTable copy;
        copy.SetDatabaseName("BenchPg");
        copy.SetTableName(name);
        copy.FieldDefs() = source.FieldDefs();
        source.UpdateIndexDefs();
        copy.IndexDefs() = source.IndexDefs();
        copy.CreateTable();
        QStringList columns;
        for (int i = 0; i < source.FieldDefs().Count(); ++i) {
            columns.append(source.FieldDefs().Items(i).Name());
        }
        source.First();
        kest::db::bulkAppend(*db, name, columns, [&](QVariantList& row) {
            if (source.Eof()) {
                return false;
            }
            for (int i = 0; i < source.FieldCount(); ++i) {
                row.append(source.Fields(i)->Value());
            }
            source.Next();
            return true;
        });
        exec(QStringLiteral("VACUUM ANALYZE %1").arg(name));
    }

    DemoDatabase* demo_ = nullptr;
    bool kept_ = false;
};

} // namespace kest::bench
