#pragma once
// Shows the rows a page read gives (TTable::ReadRecords and
// ReadRecordsWhereIn) in a browsing data set's fields one at a time,
// without moving the data set: while the scope lives, a data field reads
// its value from the row shown last (converted only when a field reads
// it), the calculated fields are calculated for that row, and no notice
// goes out. The current record is back when the scope ends.
//
//   TPageRecord shown(table);
//   table.ReadRecords(recNo, n, [&](const Statement& s, int) { shown.Show(s); text = field->DisplayText(); });

#include <QVariant>
#include <QVector>

class TDataSet;

namespace kest::db {
class Statement;
}

class TPageRecord {
public:
    // EDatabaseError when DataSet is not browsing or already shows a page row.
    explicit TPageRecord(TDataSet& DataSet);
    ~TPageRecord();
    TPageRecord(const TPageRecord&) = delete;
    TPageRecord& operator=(const TPageRecord&) = delete;

    // Makes Record's current row the record the fields show and calculates
    // it. Record must stay on that row while the fields are read.
    void Show(const kest::db::Statement& Record);

private:
    TDataSet& d_;
    QVector<QVariant> saved_;
};
