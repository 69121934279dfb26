#pragma once
// The built-in record sets of the work-request views: an index of the
// work-request table and a range on it. 0 the user's own open requests,
// 1 those the user co-owns, 2 those the user closed (still open again),
// 3 every open request, 4 every request. A request is open while its
// priority sorts between the empty text and "Z".

#include <QStringList>

class TDataSet;
class TFilterTable;

// The index of each set, 0 to 4 (set 4 has none); names in the form the
// tables hold, so read after the start-up conversion.
QStringList RecordSetIndexes();

// Rebuilds the record sets' captions and descriptions (RecordSetCaptions,
// RecordSetHints) from the display labels of DataSet's owner, co-owner and
// closer fields; Captions, when given, gets a copy of the captions.
void BuildRecordSetLists(TDataSet& DataSet, QStringList* Captions);

// The record set View shows, from its index name (without regard to case):
// 0 to 4, or -1 for an index that is none of the sets'.
int GetRecordSetIndex(const TFilterTable& View);

// Makes View show record set Set (0 to 4) for the logged-in user; an open
// view stays open and shows the set at once.
void ApplyRecordSet(TFilterTable& View, int Set);
