/*
 * Moves through a sorted or filtered table by its KeyList, with ListPos as the current entry: -1
 * stands before the first entry and the entry count stands past the last. Each move sets ListPos
 * and then has GotoKeyIndex place the record. Without a sort or filter the calls go to the data
 * set's own navigation. During a scan FirstRec, NextRec and AtEof also drive the progress events.
 */
#include "FilterNavigation.h"

#include "FilterTable.h"

#include <algorithm>

namespace {

int entryCount(const TFilterTable& t)
{
    return int(t.KeyList.size());
}

// Positions on entry Index searching in Direction; ListPos follows the
// entries dropped on the way.
void positionOn(TFilterTable& t, int Direction)
{
    // GotoKeyIndex may drop entries, so the count is read again afterwards; a ListPos left beyond
    // the shortened list is pulled back to its end.
    int landed = -1;
    if (t.GotoKeyIndex(t.ListPos, Direction, &landed) && t.ListPos < entryCount(t)) {
        t.ListPos = landed;
    } else if (t.ListPos > entryCount(t)) {
        t.ListPos = entryCount(t);
    }
}

} // namespace

void FirstRec(TFilterTable& DataSet)
{
    if (DataSet.Scanning()) {
        DataSet.ProgressCount = 0;
        if (DataSet.OnPercentStart) {
            DataSet.OnPercentStart(DataSet);
        }
    }
    if (!DataSet.SortOrFilter()) {
        DataSet.First();
        return;
    }
    // The first record becomes current while ListPos stays before it, which is what makes AtBof
    // true here.
    DataSet.ListPos = -1;
    DataSet.GotoKeyIndex(0, 1);
}

void NextRec(TFilterTable& DataSet)
{
    if (DataSet.Scanning()) {
        ++DataSet.ProgressCount;
        if (DataSet.OnPercentChange) {
            DataSet.OnPercentChange(DataSet);
        }
    }
    if (!DataSet.SortOrFilter()) {
        DataSet.Next();
        return;
    }
    // From -1 the record of entry 0 is already current, so the step goes to entry 1 and does not
    // show entry 0 twice.
    DataSet.ListPos = std::max(DataSet.ListPos, 0);
    if (DataSet.ListPos < entryCount(DataSet)) {
        ++DataSet.ListPos;
        positionOn(DataSet, 1);
    }
}

void PriorRec(TFilterTable& DataSet)
{
    if (!DataSet.SortOrFilter()) {
        DataSet.Prior();
        return;
    }
    if (DataSet.ListPos < 0) {
        return;
    }
    --DataSet.ListPos;
    if (DataSet.ListPos >= 0) {
        positionOn(DataSet, -1);
    } else {
        // Stepping back from entry 0 leaves ListPos at -1 for AtBof, with the first entry's record
        // still current.
        DataSet.GotoKeyIndex(0, 1);
    }
}

void LastRec(TFilterTable& DataSet)
{
    if (!DataSet.SortOrFilter()) {
        DataSet.Last();
        return;
    }
    DataSet.ListPos = entryCount(DataSet) - 1;
    positionOn(DataSet, -1);
}

void MoveRecBy(TFilterTable& DataSet, int Distance)
{
    if (!DataSet.SortOrFilter()) {
        DataSet.MoveBy(Distance);
        DataSet.ProgressCount = 0;
        return;
    }
    if (entryCount(DataSet) == 0) {
        return;
    }
    // The target stays inside the list: with 10 entries, ListPos 3 and Distance -5 give -2, which
    // becomes 0.
    DataSet.ListPos = std::clamp(std::max(DataSet.ListPos, 0) + Distance, 0, entryCount(DataSet) - 1);
    positionOn(DataSet, Distance < 0 ? -1 : 1);
    DataSet.ProgressCount = DataSet.ListPos;
}

bool AtBof(TFilterTable& DataSet)
{
    if (!DataSet.SortOrFilter()) {
        return DataSet.Bof();
    }
    return DataSet.ListPos < 0 || DataSet.KeyList.empty();
}

bool AtEof(TFilterTable& DataSet)
{
    const bool eof = DataSet.SortOrFilter() ? DataSet.ListPos >= entryCount(DataSet) || DataSet.KeyList.empty()
                                            : DataSet.Eof();
    // Asking has a side effect: the first true answer in a scan with a stop handler ends that
    // scan, so the handler runs once.
    if (eof && DataSet.Scanning() && DataSet.OnPercentStop) {
        DataSet.OnPercentStop(DataSet);
        DataSet.SetScanning(false);
    }
    return eof;
}

int FilterRecNo(TDataSet& DataSet)
{
    if (auto* t = dynamic_cast<TFilterTable*>(&DataSet); t != nullptr && t->SortOrFilter()) {
        return t->ListPos + 1;
    }
    return DataSet.RecNo();
}

void GetFilterBookmark(TFilterTable& DataSet, std::unique_ptr<TFilterBookMarkRec>& Bookmark)
{
    Bookmark = std::make_unique<TFilterBookMarkRec>();
    Bookmark->ListPos = DataSet.ListPos;
    Bookmark->BrowseID = DataSet.BrowseID;
    Bookmark->Bookmark = DataSet.GetBookmark();
}

bool GotoFilterBookmark(TFilterTable& DataSet, const TFilterBookMarkRec& Bookmark)
{
    if (DataSet.SortOrFilter()) {
        // With a list the saved position decides, and -1 is kept for AtBof while entry 0 is shown.
        DataSet.ListPos = Bookmark.ListPos;
        return DataSet.GotoKeyIndex(std::max(Bookmark.ListPos, 0), 1);
    }
    try {
        DataSet.GotoBookmark(Bookmark.Bookmark);
        return true;
    } catch (const EDBEngineError&) {
        return false;
    }
}

void FreeFilterBookmark(TFilterTable&, std::unique_ptr<TFilterBookMarkRec>& Bookmark)
{
    Bookmark.reset();
}
