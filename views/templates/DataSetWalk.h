#pragma once
// Walking any data set the way its view is shown: a filtered table through
// its view (sorted key list, SQL pages), any other data set by its own moves.

#include <QString>

class TDataSet;

namespace kest::views {

void firstRecord(TDataSet& DataSet);
void nextRecord(TDataSet& DataSet);
bool atEnd(TDataSet& DataSet);
// Records in the view of a filtered table, else the data set's record count.
int viewCount(TDataSet& DataSet);
// The table a query's SELECT reads: the name after its first FROM, without
// quotes; empty when there is none.
QString QueriedTable(const QString& Sql);

} // namespace kest::views
