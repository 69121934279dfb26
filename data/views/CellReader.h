#pragma once
// Turns a record read by a page statement straight into the texts and the
// marker word a record list shows, so a page costs about what reading its
// columns costs. A plain column becomes its text from the statement's
// column, without a record or a typed value in between (a date-time from
// its stored parts). A column whose text needs the record (a calculated
// field, one with a text handler, a calculated marker) reads it through the
// table's fields with the statement's row shown in them (TPageRecord),
// which converts only the values those fields read.
//
//   TCellReader cells(table, fields, display);
//   if (cells.Direct()) { table.ReadRecords(recNo, n, [&](auto& s, int i) { rows[i] = cells.Row(s); }); }

#include "RowCache.h"

#include "platform/db/DBTypes.h"
#include "platform/db/LocalDays.h"

#include <memory>
#include <vector>

class TDataSet;
class TField;
class TPageRecord;
struct TRowDisplay;

namespace kest::db {
class Statement;
}

class TCellReader {
public:
    // Fields are Table's (the list's columns); Display is read now. While
    // the reader lives, a row read through the fields is shown in Table's
    // fields; Table's own record is back when it goes.
    TCellReader(TDataSet& Table, const std::vector<TField*>& Fields, const TRowDisplay& Display);
    ~TCellReader();

    // Whether every column and marker can be read from a record's statement.
    bool Direct() const { return direct_; }
    // The row of the statement's current record (column n: field number n).
    TGridRow Row(const kest::db::Statement& Record);

private:
    // How a column becomes text, chosen once for the page.
    enum class Kind { Text, Integer, Boolean, Float, Memo, DateTime, Value, Field };
    struct Column {
        const TField* field = nullptr;
        int column = 0;
        Kind kind = Kind::Value;
    };
    struct Marker {
        const TField* field = nullptr;   // read through the fields when set
        int column = 0;
        int shift = 0;
        quint32 mask = 0;
        // Marks when the value equals 1; otherwise the value goes into the mask.
        bool flag = false;
    };
    void addMarker(TDataSet& table, const QString& name, int shift, quint32 mask, bool flag);
    QString dateTimeText(const kest::db::Statement& record, const Column& c);

    TDataSet& table_;
    std::vector<Column> columns_;
    std::vector<Marker> markers_;
    int floatDigits_ = 3;
    int floatPrecision_ = 1;
    bool direct_ = true;
    // Shows each row in the table's fields when a column or marker needs them.
    std::unique_ptr<TPageRecord> shown_;
    kest::db::LocalDays days_;
};
