// Other clients' changes of a filtered table: which records changed since
// the last look (read from the change table's stamps, with the gaps of
// saving transactions still in flight asked for again), and the refresh of
// just those records.

#include "FilterTable.h"
#include "FilterQuery.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Seams.h"

#include <algorithm>

namespace {

// A skipped stamp is asked for again for this long: longer than any saving
// transaction runs; a stamp whose transaction rolled back never turns up.
constexpr qint64 kGapSeconds = 600;
// More gaps than this mean numbering jumps, not writers in flight.
constexpr int kMaxGaps = 64;

// Removes Stamp from the gap that holds it; false when no gap holds it.
bool takeFromGaps(QList<TChangeMark::Gap>& gaps, qint64 stamp)
{
    for (qsizetype i = 0; i < gaps.size(); ++i) {
        TChangeMark::Gap g = gaps[i];
        if (stamp < g.first || stamp > g.last) {
            continue;
        }
        gaps.removeAt(i);
        if (stamp < g.last) {
            gaps.insert(i, {stamp + 1, g.last, g.since});
        }
        if (stamp > g.first) {
            gaps.insert(i, {g.first, stamp - 1, g.since});
        }
        return true;
    }
    return false;
}

} // namespace

void TFilterTable::GetChangedIDs(QList<int>& IDs, TChangeMark& Mark)
{
    if (scanning_ || ScanDepth > 0 || !TTable::Active() || ChangeTable == nullptr || ChangeFieldName.isEmpty()) {
        return;
    }
    const QString table = kest::db::checkedName(ChangeTable->TableName());
    const QString stamp = kest::db::checkedName(ChangeFieldName);
    // The change table's own records would otherwise stay as first read.
    if (ChangeTable->Active()) {
        ChangeTable->Refresh();
    }
    TQuery q;
    q.SetDatabaseName(ChangeTable->DatabaseName());
    if (!Mark.Marked) {
        q.SetSQL(QStringLiteral("Select Max(%1) from %2").arg(stamp, table));
        q.Open();
        Mark.LastChange = q.Fields(0)->IsNull() ? 0 : q.Fields(0)->Value().toLongLong();
        Mark.Gaps.clear();
        Mark.Marked = true;
        return;
    }
    if (ChangeTable->FieldDefs().Count() == 0) {
        ChangeTable->FieldDefs().Update();
    }
    const QString recordID = kest::db::checkedName(ChangeTable->FieldDefs().Items(0).Name());

    const QDateTime now = kest::now();
    Mark.Gaps.erase(std::remove_if(Mark.Gaps.begin(), Mark.Gaps.end(),
                                   [&now](const TChangeMark::Gap& g) { return g.since.secsTo(now) > kGapSeconds; }),
                    Mark.Gaps.end());
    QString where = stamp + QStringLiteral(" > :last");
    for (int i = 0; i < Mark.Gaps.size(); ++i) {
        where += QStringLiteral(" OR %1 BETWEEN :g%2a AND :g%2b").arg(stamp).arg(i);
    }
    q.SetSQL(QStringLiteral("Select %1, %2 from %3 where %4 Order By %2").arg(recordID, stamp, table, where));
    q.ParamByName(QStringLiteral("last")).SetValue(Mark.LastChange);
    for (int i = 0; i < Mark.Gaps.size(); ++i) {
        q.ParamByName(QStringLiteral("g%1a").arg(i)).SetValue(Mark.Gaps[i].first);
        q.ParamByName(QStringLiteral("g%1b").arg(i)).SetValue(Mark.Gaps[i].last);
    }
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const qint64 s = q.Fields(1)->Value().toLongLong();
        if (s > Mark.LastChange) {
            // Stamps are numbered one after another: the ones skipped
            // belong to saves that have not committed yet.
            if (s > Mark.LastChange + 1) {
                Mark.Gaps.append({Mark.LastChange + 1, s - 1, now});
            }
            Mark.LastChange = s;
        } else if (!takeFromGaps(Mark.Gaps, s)) {
            continue;
        }
        const int id = q.Fields(0)->Value().toInt();
        if (!IDs.contains(id)) {
            IDs.append(id);
        }
    }
    while (Mark.Gaps.size() > kMaxGaps) {
        Mark.Gaps.removeFirst();
    }
}

bool TFilterTable::RefreshRecords(const QList<int>& IDs)
{
    if (!sortOrFilter_) {
        try {
            Refresh();
        } catch (const Exception&) {
            // A view that cannot refresh now shows the changes at the next poll.
        }
        return true;
    }
    // Records read ahead for a walk may be among the changed ones.
    endWalk();
    const qint64 current = ListPos >= 0 && ListPos < int(KeyList.size()) ? KeyList.id(size_t(ListPos)) : 0;
    bool changed = false;
    for (int id : IDs) {
        changed = refreshEntry(id) || changed;
    }
    if (changed && current != 0) {
        const int at = KeyList.indexOfId(current);
        if (at >= 0) {
            ListPos = at;
        } else {
            ListPos = std::min(ListPos, int(KeyList.size()) - 1);
        }
        if (ListPos >= 0) {
            // False: no entry's record is left, and the emptied key list says so.
            (void)GotoKeyIndex(ListPos, 1, &ListPos);
        }
    }
    return changed;
}

bool TFilterTable::RefreshRecord(int ID)
{
    return RefreshRecords({ID});
}

bool TFilterTable::refreshEntry(int ID)
{
    if (!sortOrFilter_) {
        return true;
    }
    bool changed = false;
    try {
        if (!isSQLBased()) {
            Refresh();
        }
        const int at = KeyList.indexOfId(ID);
        if (at >= 0) {
            KeyList.erase(size_t(at));
            changed = true;
        }
        if (IDField == nullptr) {
            return changed;
        }
        if (keyFields_.isEmpty()) {
            keyFields_ = keyFieldNames();
        }
        // The one record is tested in memory against every condition, so
        // the query reads the fields of all of them, also of those a scan
        // leaves to the server.
        QStringList names = keyFields_;
        for (int i = 0; i < Filters.Count(); ++i) {
            names << Filters.Items(i)->FieldName;
        }
        QString fieldList;
        bool hasCalculated = false;
        GetSelectFields(*this, names.join(QLatin1Char('\r')), fieldList, hasCalculated);
        kest::SqlWhere range;
        range.prefix = QStringLiteral("r");
        const QString rangeText = rangeSQL(range);
        TQuery q;
        q.SetDatabaseName(DatabaseName());
        q.SetSQL(QStringLiteral("Select %1 from %2 where %3 = :id")
                     .arg(fieldList, kest::db::checkedName(TableName()), kest::db::checkedName(IDField->FieldName())) +
                 (rangeText.isEmpty() ? QString() : QStringLiteral(" AND ") + rangeText));
        q.ParamByName(QStringLiteral("id")).SetValue(ID);
        bindWhere(q, range);
        openSelectQuery(q, fieldList, hasCalculated);
        if (q.Eof()) {
            return changed;
        }
        Filters.BindDataSet(&q);
        const bool passes = Filters.Count() == 0 || Filters.Matches();
        Filters.BindDataSet(this);
        if (passes && AddSortEntry(q)) {
            changed = true;
        }
    } catch (const Exception&) {
        Filters.BindDataSet(this);
    }
    return changed;
}
