#pragma once
// How a record list shows its rows: the fields whose values mark a row and
// the format of floating-point cells. The grid owns one; the readers of its
// rows keep a reference to it, so a change shows at the next read.

#include <QString>

struct TRowDisplay {
    // Names of the row-marker fields; an empty or unknown name marks nothing.
    QString DiscussFieldName, OverDueFieldName, FlagFieldName, InactiveFieldName;
    // Width and decimals of floating-point cells.
    int FloatDigits = 3;
    int FloatPrecision = 1;
};
