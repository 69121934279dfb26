#pragma once
// A cursor that reads a query's rows from its statement as it moves
// forward, holding only the current row: a single pass over a large
// result costs one row of memory. It cannot go back.

#include "Cursor.h"

#include <memory>
#include <vector>

namespace kest::db {

class Connection;
class Statement;

class StreamCursor : public Cursor {
public:
    // Statement has been run to its first row when HasRow; its values are
    // read as Types (one per column). The connection outlives the cursor.
    StreamCursor(Connection& c, std::shared_ptr<Statement> statement, std::vector<TFieldType> types, bool hasRow);
    ~StreamCursor() override;

    // True on the first row only; past it going back throws EDatabaseError.
    bool first() override;
    // These need rows already passed: each throws EDatabaseError.
    bool last() override;
    bool prior() override;
    bool moveTo(int recNo) override;
    bool next() override;
    bool hasRow() const override { return rowNo_ > 0; }
    int recNo() override { return rowNo_; }
    // The rows read so far: the result's size once next has found its end.
    int recordCount() override { return rowNo_; }
    const QVector<QVariant>& values() const override { return values_; }
    TBookmark bookmark() const override;
    // Only the current row can be gone back to.
    bool gotoBookmark(const TBookmark& bookmark) override;
    void refresh() override {}

private:
    void readRow();

    Connection& c_;
    std::shared_ptr<Statement> statement_;
    std::vector<TFieldType> types_;
    QVector<QVariant> values_;
    int rowNo_ = 0;
    bool atEnd_ = false;
};

} // namespace kest::db
