#pragma once
// SQL conditions that compare rows with a key in an index's order: the
// order's columns in turn, nulls lowest, descending and case-insensitive
// columns as declared. Cursors use them to seek, to continue after a row,
// to count the rows before one and to limit a range.

#include "Driver.h"

#include <QVector>

namespace kest::db {

struct OrderColumn {
    QString name;              // column (or the driver's row identity)
    int field = -1;            // index into the row's values; -1 for the row identity
    bool descending = false;
    bool caseInsensitive = false;
};

enum class KeyCompare { Less, LessEqual, Equal, GreaterEqual, Greater };

// The condition "row <cmp> key" over the first key.size() columns, in the
// columns' sort order; values are appended to binds.
QString keyCondition(const DriverBehaviour& b, const QVector<OrderColumn>& columns, const QVariantList& key,
                     KeyCompare cmp, QVariantList& binds);

// "ORDER BY ..." for the columns, or reversed.
QString orderBy(const DriverBehaviour& b, const QVector<OrderColumn>& columns, bool reverse);

} // namespace kest::db
