#pragma once
// A scratch schema of its own on the test server (KEST_TEST_PG) for each
// test, so parallel runs never meet, and a driver connection whose search
// path is that schema.

#include "platform/db/DBErrors.h"
#include "platform/pg/PgConnection.h"

#include <gtest/gtest.h>
#include <memory>

namespace kest::test {

class PgFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A further connection to the same schema (a second client).
    std::unique_ptr<db::PgConnection> connect() const;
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
