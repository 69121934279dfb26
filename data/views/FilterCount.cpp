// Counts and the highest ID of a filtered table: the questions windows ask
// on every repaint or timer tick, answered without walking the table where
// the database can count.

#include "FilterTable.h"
#include "FilterQuery.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Seams.h"

#include <algorithm>

namespace {

// A kept count is served for this long.
constexpr qint64 kCountSeconds = 30;

} // namespace

bool TFilterTable::isSQLBased() const
{
    const TDatabase* db = Database();
    return db != nullptr && !db->IsStandard();
}

// GetRecordCount takes a kept count of 0 as no count at all, so either of the two resets forces a
// new one.
void TFilterTable::ClearCountCache()
{
    CachedCount = 0;
    CountTime = QDateTime();
}

// The kept count is dropped after the refresh, so one taken while Refresh runs does not outlive it
// either.
void TFilterTable::RefreshAndRecount()
{
    Refresh();
    ClearCountCache();
}

int TFilterTable::GetRecordCount()
{
    const QDateTime now = kest::now();
    // A count kept 29 seconds ago is still served, one of 30 is not. A count of 0 is asked for
    // again at each call.
    if (useCountCache_ && CachedCount != 0 && CountTime.isValid() && CountTime.secsTo(now) < kCountSeconds) {
        return CachedCount;
    }
    int count = 0;
    // The statement holds only the range, not the conditions in Filters. Without a server or an
    // integer ID field the data set counts for itself.
    if (isSQLBased() && IDField != nullptr && isIntegerType(IDField->DataType())) {
        kest::SqlWhere range;
        range.prefix = QStringLiteral("r");
        const QString rangeText = rangeSQL(range);
        TQuery q;
        q.SetDatabaseName(DatabaseName());
        q.SetSQL(QStringLiteral("Select Count(%1) from %2")
                     .arg(kest::db::checkedName(IDField->FieldName()), kest::db::checkedName(TableName())) +
                 (rangeText.isEmpty() ? QString() : QStringLiteral("\nwhere ") + rangeText));
        bindWhere(q, range);
        q.Open();
        count = q.Fields(0)->Value().toInt();
    } else {
        count = RecordCount();
    }
    CachedCount = count;
    CountTime = now;
    return count;
}

// Asks the database at each call, within the range only. Without an ID field the first field
// stands in for it.
qint64 TFilterTable::GetMaxID()
{
    const QString id = IDField != nullptr ? IDField->FieldName() : Fields(0)->FieldName();
    kest::SqlWhere range;
    range.prefix = QStringLiteral("r");
    const QString rangeText = rangeSQL(range);
    TQuery q;
    q.SetDatabaseName(DatabaseName());
    q.SetSQL(QStringLiteral("Select Max(%1) from %2").arg(kest::db::checkedName(id), kest::db::checkedName(TableName())) +
             (rangeText.isEmpty() ? QString() : QStringLiteral("\nwhere ") + rangeText));
    bindWhere(q, range);
    q.Open();
    // Max over no rows gives null, which is returned as 0.
    return q.Fields(0)->IsNull() ? 0 : q.Fields(0)->Value().toLongLong();
}
