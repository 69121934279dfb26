#pragma once
// A scratch database in a temporary folder under the alias "Work", and
// helpers to make tables and to check engine error codes.

#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace kest::test {

class DbFixture : public ::testing::Test {
protected:
    DbFixture();
    ~DbFixture() override;

    struct Field {
        QString name;
        TFieldType type;
        int size = 0;
        bool required = false;
    };
    struct Index {
        QString name;
        QString fields;
        TIndexOptions options;
    };
    void createTable(const QString& name, const QList<Field>& fields, const QList<Index>& indexes = {});
    // A new open table object on "Work" (owned by the fixture).
    TTable& open(const QString& name, const QString& indexName = QString());
    // Appends rows of values in field order.
    void fill(const QString& name, const QList<QVariantList>& rows);

    TempFolder folder_;
    std::unique_ptr<TDatabase> db_;
    std::vector<std::unique_ptr<TTable>> tables_;
};

// Runs fn; fails unless it throws EDBEngineError with that code.
void expectEngineError(int code, const std::function<void()>& fn);
// The values of one field over the records in the current order.
QStringList column(TDataSet& ds, const QString& field);

} // namespace kest::test
