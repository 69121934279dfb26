#pragma once
// The row source under a data set: moves over the records of a table range
// or a query result and gives the current row's stored values (in field
// definition order). Data sets keep states, buffers and events; cursors
// only move and read.

#include "DBTypes.h"

#include <QVariant>
#include <QVector>

#include <algorithm>

namespace kest::db {

class Cursor {
public:
    virtual ~Cursor() = default;
    // Each returns whether the cursor now stands on a row; next/prior leave the
    // position unchanged when there is no row in that direction.
    virtual bool first() = 0;
    virtual bool last() = 0;
    virtual bool next() = 0;
    virtual bool prior() = 0;
    // Moves to the record with that number (from 1); false when there is none.
    virtual bool moveTo(int recNo);
    virtual bool hasRow() const = 0;
    // 1-based number of the current row within the range; 0 when there is none.
    virtual int recNo() = 0;
    // The record number when it costs nothing to tell, else -1.
    virtual int knownRecNo() { return recNo(); }
    virtual int recordCount() = 0;
    // The record count when it is at most Limit, else Limit; may cost less
    // than the whole count on a large range.
    virtual int recordCountAtMost(int limit) { return std::min(recordCount(), limit); }
    // The record count when it is known without a query, else -1.
    virtual int knownRecordCount() { return -1; }
    virtual const QVector<QVariant>& values() const = 0;
    virtual TBookmark bookmark() const = 0;
    // False when the bookmarked row no longer exists (position unchanged).
    virtual bool gotoBookmark(const TBookmark& bookmark) = 0;
    // Reads again; stays on the current row, or the one after it when it is gone.
    virtual void refresh() = 0;
};

} // namespace kest::db
