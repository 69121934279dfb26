/*
 * Holds a complete result in a vector with a zero-based index into it, so no move reads the
 * database. The index stays -1 until first(), last(), moveTo() or gotoBookmark() finds a row;
 * next() and prior() fail before that.
 */
#pragma once
// A cursor over rows held in memory (a query's result).

#include "Cursor.h"

#include <vector>

namespace kest::db {

class MemoryCursor : public Cursor {
public:
    explicit MemoryCursor(std::vector<QVector<QVariant>> rows) : rows_(std::move(rows)) {}
    bool first() override { pos_ = rows_.empty() ? -1 : 0; return pos_ >= 0; }
    bool last() override { pos_ = int(rows_.size()) - 1; return pos_ >= 0; }
    bool next() override;
    bool prior() override;
    bool moveTo(int recNo) override;
    bool hasRow() const override { return pos_ >= 0 && pos_ < int(rows_.size()); }
    int recNo() override { return hasRow() ? pos_ + 1 : 0; }
    int recordCount() override { return int(rows_.size()); }
    const QVector<QVariant>& values() const override;
    // The index as decimal text, so it fits only this same list of rows.
    TBookmark bookmark() const override { return hasRow() ? QByteArray::number(pos_) : TBookmark(); }
    bool gotoBookmark(const TBookmark& bookmark) override;
    void refresh() override {}

private:
    std::vector<QVector<QVariant>> rows_;
    int pos_ = -1;
};

} // namespace kest::db
