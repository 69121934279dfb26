#pragma once
// Moving through a filtered table's view: in sort/filter mode along the
// sorted key list (records deleted since the scan are skipped and dropped),
// otherwise with the data set's own moves. Saved positions are
// TFilterBookMarkRec values.

#include "platform/db/DBTypes.h"

#include <QVariant>
#include <memory>

class TDataSet;
class TFilterTable;

struct TFilterBookMarkRec {
    TBookmark Bookmark;
    int ListPos = -1;
    QVariant BrowseID;
    QVariant KeyValues[4];
};

void FirstRec(TFilterTable& DataSet);
void NextRec(TFilterTable& DataSet);
void PriorRec(TFilterTable& DataSet);
void LastRec(TFilterTable& DataSet);
void MoveRecBy(TFilterTable& DataSet, int Distance);
bool AtBof(TFilterTable& DataSet);
bool AtEof(TFilterTable& DataSet);
// The current record's number in the view (from 1), for any data set.
int FilterRecNo(TDataSet& DataSet);
// Positions the table on row Row of its view (from 0); false when there is
// no such row. In sort/filter mode entries whose record was deleted are
// dropped on the way, so the table may land on a later row (false then).
bool GotoViewRow(TFilterTable& DataSet, int Row);

// Replaces Bookmark by one for the current position.
void GetFilterBookmark(TFilterTable& DataSet, std::unique_ptr<TFilterBookMarkRec>& Bookmark);
// Restores the position; false when it could not be restored.
[[nodiscard]] bool GotoFilterBookmark(TFilterTable& DataSet, const TFilterBookMarkRec& Bookmark);
// Puts the table back where Bookmark was taken: browsing by ID in SQL
// browse mode its list position and browse ID, otherwise as GotoFilterBookmark.
void RestoreFilterPosition(TFilterTable& DataSet, const TFilterBookMarkRec& Bookmark);
void FreeFilterBookmark(TFilterTable& DataSet, std::unique_ptr<TFilterBookMarkRec>& Bookmark);
