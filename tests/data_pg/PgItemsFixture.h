#pragma once
// A schema of its own on the test server for each case, opened as the
// database "Work", with the items table the filtered-table tests use and,
// when asked, a change table.

#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <memory>

namespace kest::test {

class PgItemsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Items(ID, Name, Price, Qty) with the rows in that order.
    void createItems(const QList<QVariantList>& rows);
    // Chg(ID, Stamp), keyed by Stamp.
    void createChangeTable();
    // Another database on the same schema under that alias.
    std::unique_ptr<TDatabase> connect(const QString& alias);

    QString server_;
    QString schema_;
    std::unique_ptr<TDatabase> db_;
};

} // namespace kest::test
