#pragma once
// Walking any data set the way its view is shown: a filtered table through
// its view (sorted key list, SQL pages), any other data set by its own moves.

class TDataSet;

namespace kest::views {

void firstRecord(TDataSet& DataSet);
void nextRecord(TDataSet& DataSet);
bool atEnd(TDataSet& DataSet);
// Records in the view of a filtered table, else the data set's record count.
int viewCount(TDataSet& DataSet);

} // namespace kest::views
