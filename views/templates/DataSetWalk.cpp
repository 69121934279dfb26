/*
 * The three walking functions and the count test the data set's type on each call, so callers need
 * not know what they walk. A loop runs firstRecord, then nextRecord until atEnd.
 */
#include "DataSetWalk.h"

#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"

#include <QRegularExpression>

namespace kest::views {

void firstRecord(TDataSet& DataSet)
{
    if (auto* view = dynamic_cast<TFilterTable*>(&DataSet)) {
        FirstRec(*view);
    } else {
        DataSet.First();
    }
}

void nextRecord(TDataSet& DataSet)
{
    if (auto* view = dynamic_cast<TFilterTable*>(&DataSet)) {
        NextRec(*view);
    } else {
        DataSet.Next();
    }
}

bool atEnd(TDataSet& DataSet)
{
    if (auto* view = dynamic_cast<TFilterTable*>(&DataSet)) {
        return AtEof(*view);
    }
    return DataSet.Eof();
}

int viewCount(TDataSet& DataSet)
{
    if (auto* view = dynamic_cast<TFilterTable*>(&DataSet)) {
        return view->RecNum();
    }
    // A closed data set counts as 0 instead of being asked.
    return DataSet.Active() ? DataSet.RecordCount() : 0;
}

QString QueriedTable(const QString& Sql)
{
    // Matches whole words: FROM "Request" r gives Request.
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+\"?([A-Za-z_][A-Za-z0-9_.]*)\"?"),
                                         QRegularExpression::CaseInsensitiveOption);
    return from.match(Sql).captured(1);
}

} // namespace kest::views
