/*
 * Moves a table view's position, tests its ends and saves or restores it, choosing in each
 * operation by the mode the table is in at that moment. In sort/filter mode the position is
 * ListPos, an index into KeyList; while an SQL query is browsed it is BrowseID; otherwise it is
 * the data set's own cursor. A scan starts with FirstRec and steps with NextRec until AtEof, and
 * these three also report progress while the table is scanning. A bookmark should be used in the
 * mode it was taken in, because each mode reads different members of it.
 */
#include "FilterNavigation.h"

#include "FilterTable.h"

#include "platform/db/Field.h"
#include "platform/db/KeyCondition.h"
#include "platform/sys/Exceptions.h"

#include <algorithm>

namespace {

int entryCount(const TFilterTable& t)
{
    // The count is signed because ListPos can be -1; compared with an unsigned size, -1 would
    // become a huge number.
    return int(t.KeyList.size());
}

// Positions on entry Index searching in Direction; ListPos follows the
// entries dropped on the way.
void positionOn(TFilterTable& t, int Direction)
{
    int landed = -1;
    // The count is read again after the call, which may have shortened the list. With ListPos 9
    // and only 7 entries left, the position becomes 7, the past-the-end value AtEof looks for.
    if (t.GotoKeyIndex(t.ListPos, Direction, &landed) && t.ListPos < entryCount(t)) {
        t.ListPos = landed;
    } else if (t.ListPos > entryCount(t)) {
        t.ListPos = entryCount(t);
    }
}

// SQL browse mode outside sort/filter mode: the position is BrowseID.
bool browsing(const TFilterTable& t)
{
    return t.UseQuery() && !t.SortOrFilter();
}

// Browsing a view in the order of its whole-number ID: the position moves
// by the ID's arithmetic. Other views move from record to record in their
// order.
bool browsesByNumber(const TFilterTable& t)
{
    const TField* id = t.IDField != nullptr ? t.IDField : t.Fields(0);
    if (!isIntegerType(id->DataType())) {
        return false;
    }
    // A closed table is judged by its ID type alone, without asking for its order.
    if (!t.Active()) {
        return true;
    }
    const QVector<kest::db::OrderColumn>& order = t.IndexOrder();
    // No order at all counts as ID order. A second order column, even after the ID, makes the view
    // move record by record.
    return order.isEmpty() || (order.size() == 1 && order.first().name.compare(id->FieldName(), Qt::CaseInsensitive) == 0);
}

// On an SQL server a table with a text ID keeps its place by the values of its index fields.
bool textIdOnServer(TFilterTable& t)
{
    return t.isSQLBased() && t.IDField != nullptr && t.IDField->DataType() == ftString;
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
    if (browsing(DataSet)) {
        // Browsing starts in front of the first record, so a NextRec is needed to reach it; the
        // other modes stand on the first record at once.
        DataSet.SetBrowseBeforeFirst();
        return;
    }
    if (!DataSet.SortOrFilter()) {
        DataSet.First();
        return;
    }
    // ListPos stays -1 for AtBof although the table is put on entry 0.
    DataSet.ListPos = -1;
    // False: no entry's record is left, and the emptied key list says so.
    (void)DataSet.GotoKeyIndex(0, 1);
}

void NextRec(TFilterTable& DataSet)
{
    if (DataSet.Scanning()) {
        ++DataSet.ProgressCount;
        if (DataSet.OnPercentChange) {
            DataSet.OnPercentChange(DataSet);
        }
    }
    if (browsing(DataSet) && browsesByNumber(DataSet)) {
        // From the start this gives 1, from 7 it gives 8; whether a record has that number is not
        // checked here.
        DataSet.BrowseID = DataSet.BrowseBeforeFirst() ? 1 : DataSet.BrowseID.toLongLong() + 1;
        return;
    }
    if (browsing(DataSet)) {
        if (!DataSet.BrowseBeforeFirst()) {
            // In an empty view the end ID is invalid and the position stays before the first
            // record.
            DataSet.BrowseMoveBy(1);
        } else if (const QVariant first = DataSet.BrowseEndID(false); first.isValid()) {
            DataSet.BrowseID = first;
        }
        return;
    }
    if (!DataSet.SortOrFilter()) {
        DataSet.Next();
        return;
    }
    // After FirstRec the table already stands on entry 0, so -1 is raised to 0 and the step leads
    // to entry 1. From the last entry the step reaches the count, and further calls stay there.
    DataSet.ListPos = std::max(DataSet.ListPos, 0);
    if (DataSet.ListPos < entryCount(DataSet)) {
        ++DataSet.ListPos;
        positionOn(DataSet, 1);
    }
}

void PriorRec(TFilterTable& DataSet)
{
    if (browsing(DataSet) && browsesByNumber(DataSet)) {
        // Stepping back stops at 0, one below the first number NextRec gives.
        DataSet.BrowseID = std::max<qint64>(DataSet.BrowseID.toLongLong() - 1, 0);
        return;
    }
    if (browsing(DataSet)) {
        DataSet.BrowseMoveBy(-1);
        return;
    }
    if (!DataSet.SortOrFilter()) {
        DataSet.Prior();
        return;
    }
    if (DataSet.ListPos < 0) {
        return;
    }
    // Stepping back from entry 0 leaves ListPos at -1 with the table on the first entry, the same
    // state FirstRec sets.
    --DataSet.ListPos;
    if (DataSet.ListPos >= 0) {
        positionOn(DataSet, -1);
    } else {
        // False: no entry's record is left, and the emptied key list says so.
        (void)DataSet.GotoKeyIndex(0, 1);
    }
}

void LastRec(TFilterTable& DataSet)
{
    if (browsing(DataSet) && browsesByNumber(DataSet)) {
        DataSet.BrowseID = DataSet.GetMaxID();
        return;
    }
    if (browsing(DataSet)) {
        const QVariant last = DataSet.BrowseEndID(true);
        if (last.isValid()) {
            DataSet.BrowseID = last;
        }
        return;
    }
    if (!DataSet.SortOrFilter()) {
        DataSet.Last();
        return;
    }
    DataSet.ListPos = entryCount(DataSet) - 1;
    positionOn(DataSet, -1);
}

void MoveRecBy(TFilterTable& DataSet, int Distance)
{
    if (browsing(DataSet)) {
        DataSet.BrowseMoveBy(Distance);
        return;
    }
    if (!DataSet.SortOrFilter()) {
        DataSet.MoveBy(Distance);
        DataSet.ProgressCount = 0;
        return;
    }
    // std::clamp needs a lower bound no greater than the upper one, which an empty list (0 and -1)
    // would break.
    if (entryCount(DataSet) == 0) {
        return;
    }
    // With 10 entries, moving 5 from entry 8 gives 13, cut to 9; moving 3 from -1 counts from 0
    // and gives 3.
    DataSet.ListPos = std::clamp(std::max(DataSet.ListPos, 0) + Distance, 0, entryCount(DataSet) - 1);
    positionOn(DataSet, Distance < 0 ? -1 : 1);
    DataSet.ProgressCount = DataSet.ListPos;
}

bool AtBof(TFilterTable& DataSet)
{
    if (browsing(DataSet)) {
        return DataSet.BrowseBeforeFirst();
    }
    if (!DataSet.SortOrFilter()) {
        return DataSet.Bof();
    }
    return DataSet.ListPos < 0 || DataSet.KeyList.empty();
}

bool AtEof(TFilterTable& DataSet)
{
    bool eof = false;
    if (DataSet.SortOrFilter()) {
        eof = DataSet.ListPos >= entryCount(DataSet) || DataSet.KeyList.empty();
    } else if (browsing(DataSet) && browsesByNumber(DataSet)) {
        // While browsing, the end is reported on the last record itself, whereas ListPos has to
        // step past the last entry.
        eof = DataSet.BrowseID.toLongLong() >= DataSet.GetMaxID();
    } else if (browsing(DataSet)) {
        const QVariant last = DataSet.BrowseEndID(true);
        eof = !last.isValid() || (!DataSet.BrowseBeforeFirst() && DataSet.BrowseID == last);
    } else {
        eof = DataSet.Eof();
    }
    // Asking has a side effect: the first true answer during a scan calls the stop handler and
    // ends the scanning state, so later calls don't repeat it.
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

bool GotoViewRow(TFilterTable& DataSet, int Row)
{
    if (!DataSet.Active() || Row < 0 || Row >= DataSet.RecNum()) {
        return false;
    }
    if (browsing(DataSet)) {
        DataSet.BrowseMoveTo(Row);
        return !DataSet.BrowseBeforeFirst();
    }
    if (DataSet.SortOrFilter()) {
        DataSet.ListPos = Row;
        int landed = -1;
        if (!DataSet.GotoKeyIndex(Row, 1, &landed)) {
            return false;
        }
        DataSet.ListPos = landed;
        return landed == Row;
    }
    DataSet.SetRecNo(Row + 1);
    // Record numbers start at 1, so row 4 is record 5; reading the number back shows whether the
    // table got there.
    return DataSet.RecNo() == Row + 1;
}

void GetFilterBookmark(TFilterTable& DataSet, std::unique_ptr<TFilterBookMarkRec>& Bookmark)
{
    Bookmark = std::make_unique<TFilterBookMarkRec>();
    Bookmark->ListPos = DataSet.ListPos;
    Bookmark->BrowseID = DataSet.BrowseID;
    if (textIdOnServer(DataSet)) {
        for (int i = 0; i < std::min(DataSet.IndexFieldCount(), 4); ++i) {
            Bookmark->KeyValues[i] = DataSet.IndexFields(i)->Value();
        }
    }
    if (!browsing(DataSet)) {
        Bookmark->Bookmark = DataSet.GetBookmark();
    }
}

bool GotoFilterBookmark(TFilterTable& DataSet, const TFilterBookMarkRec& Bookmark)
{
    if (DataSet.SortOrFilter()) {
        DataSet.ListPos = Bookmark.ListPos;
        // A saved -1 goes to entry 0 while ListPos keeps -1, as after FirstRec.
        return DataSet.GotoKeyIndex(std::max(Bookmark.ListPos, 0), 1);
    }
    if (browsing(DataSet)) {
        DataSet.BrowseID = Bookmark.BrowseID;
        return true;
    }
    if (textIdOnServer(DataSet)) {
        // The server has no stable record positions: find the record again
        // by the values of its index fields.
        const int n = DataSet.IndexFieldCount();
        if (n > 3) {
            throw ELogicError(QStringLiteral("Too many fields in index"));
        }
        try {
            if (n == 1) {
                // An empty key is not searched for: the table goes to its first record and the
                // result is false.
                if (Bookmark.KeyValues[0].toString().isEmpty()) {
                    FirstRec(DataSet);
                    return false;
                }
                DataSet.FindNearest({Bookmark.KeyValues[0]});
                // A nearest search can stop on a neighbouring key, so the field is compared,
                // ignoring case, before success is reported.
                return DataSet.IndexFields(0)->AsString().compare(Bookmark.KeyValues[0].toString(), Qt::CaseInsensitive) == 0;
            }
            QStringList names;
            QVariantList values;
            for (int i = 0; i < n; ++i) {
                names << DataSet.IndexFields(i)->FieldName();
                values << Bookmark.KeyValues[i];
            }
            return DataSet.Locate(names.join(QLatin1Char(';')), QVariant(values), loCaseInsensitive);
        } catch (const EDBEngineError&) {
            return false;
        }
    }
    try {
        DataSet.GotoBookmark(Bookmark.Bookmark);
        return true;
    } catch (const EDBEngineError&) {
        return false;
    }
}

void RestoreFilterPosition(TFilterTable& DataSet, const TFilterBookMarkRec& Bookmark)
{
    if (browsing(DataSet)) {
        // GotoFilterBookmark would restore only BrowseID in this mode, so ListPos is put back here
        // as well.
        DataSet.ListPos = Bookmark.ListPos;
        DataSet.BrowseID = Bookmark.BrowseID;
        return;
    }
    // False: the record was deleted meanwhile; the table stays where the move left it.
    (void)GotoFilterBookmark(DataSet, Bookmark);
}

void FreeFilterBookmark(TFilterTable&, std::unique_ptr<TFilterBookMarkRec>& Bookmark)
{
    Bookmark.reset();
}
