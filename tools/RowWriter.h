#pragma once
// Appends rows to one table through a single prepared statement: the
// engine's fastest way to fill a new table. Meant for tables no other
// program has open (a server directory being made); values are bound in the
// order of the field list given.

#include <QStringList>
#include <QVariant>
#include <memory>

class TDatabase;

namespace kest::db {
class Statement;
}

namespace kest::tools {

class RowWriter {
public:
    RowWriter(TDatabase& database, const QString& table, const QStringList& fields);
    ~RowWriter();
    // Writes one row; values in field order, an invalid QVariant is null.
    void append(const QVariantList& values);
    int written() const { return written_; }

private:
    TDatabase& database_;
    std::shared_ptr<kest::db::Statement> statement_;
    int fieldCount_;
    int written_ = 0;
};

} // namespace kest::tools
