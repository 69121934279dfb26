#pragma once
// A scratch schema of its own on the test server (KEST_TEST_PG) for each
// test, so parallel runs never meet, and a driver connection whose search
// path is that schema.

#include "platform/db/DBErrors.h"
#include "platform/pg/PgConnection.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>
#include <memory>

class TDatabase;

namespace kest::test {

class PgFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A further connection to the same schema (a second client).
    std::unique_ptr<db::PgConnection> connect() const;
    // An open database object under the alias on the fixture's schema,
    // through the registered POSTGRESQL driver (a program's own connection),
    // patient with the server unless extraParams give shorter timeouts.
    std::unique_ptr<TDatabase> database(const QString& alias, const QStringList& extraParams = {}) const;
    // Makes the table "Req" (ID primary key, Memo of 40) through the program
    // under the alias, with a row per id whose Memo is memo.
    void createReqTable(const QString& alias, const QList<int>& ids, const QString& memo) const;
    // Ends another client's connection from the server side, as a server
    // restart or a dropped network would.
    void killConnection(qint64 pid);
    // The first column of the first row, raw.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    QString schema_;
    std::unique_ptr<db::PgConnection> c_;
};

// Runs f and returns the engine code it failed with (0 when it did not fail).
template <typename F>
int engineCode(F&& f)
{
    try {
        f();
    } catch (const EDBEngineError& e) {
        return e.ErrorCode();
    }
    return 0;
}

} // namespace kest::test
