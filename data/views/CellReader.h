#pragma once
// Turns a record read by a page statement straight into the texts and the
// marker word a record list shows, each cell from its column without a
// record or a typed value in between, so a page costs about what reading
// its columns costs. It serves only columns whose text needs nothing but
// the column: a calculated field, or one with a text handler (OnGetText),
// reads through the positioned table instead (Direct() is false then).
//
//   TCellReader cells(table, fields, display);
//   if (cells.Direct()) { table.ReadRecords(recNo, n, [&](auto& s, int i) { rows[i] = cells.Row(s); }); }

#include "RowCache.h"

#include "platform/db/DBTypes.h"

#include <vector>

class TDataSet;
class TField;
struct TRowDisplay;

namespace kest::db {
class Statement;
}

class TCellReader {
public:
    // Fields are Table's (the list's columns); Display is read now.
    TCellReader(TDataSet& Table, const std::vector<TField*>& Fields, const TRowDisplay& Display);

    // Whether every column and marker can be read straight from a record's statement.
    bool Direct() const { return direct_; }
    // The row of the statement's current record (column n: field number n).
    TGridRow Row(const kest::db::Statement& Record) const;

private:
    // How a column becomes text, chosen once for the page.
    enum class Kind { Text, Integer, Boolean, Float, Memo, Value };
    struct Column {
        const TField* field = nullptr;
        int column = 0;
        Kind kind = Kind::Value;
    };
    struct Marker {
        int column = 0;
        int shift = 0;
        quint32 mask = 0;
        // Marks when the value equals 1; otherwise the value goes into the mask.
        bool flag = false;
    };
    void addMarker(TDataSet& table, const QString& name, int shift, quint32 mask, bool flag);

    std::vector<Column> columns_;
    std::vector<Marker> markers_;
    int floatDigits_ = 3;
    int floatPrecision_ = 1;
    bool direct_ = true;
};
