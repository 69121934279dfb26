// SQL browse mode of a filtered table: windows over very large tables load
// pages of records by ID into a query instead of positioning the table.
// Every value reaches the server as a parameter; names come from the
// table's own fields.

#include "FilterQuery.h"
#include "data/services/DataSeams.h"
#include "FilterTable.h"

#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"

#include <algorithm>

namespace {

bool isBrowseType(TFieldType t)
{
    return isScalarType(t) && t != ftAutoInc;
}

} // namespace

void TFilterTable::SetUseQuery(bool Value)
{
    useQuery_ = Value;
    if (Value && BrowseQuery == nullptr) {
        BrowseQuery = std::make_unique<TFilterQuery>();
        BrowseQuery->Table = this;
    } else if (!Value) {
        BrowseQuery.reset();
    }
}

void TFilterTable::PrepareWorkQuery()
{
    if (WorkQuery == nullptr) {
        WorkQuery = std::make_unique<TQuery>();
    }
    WorkQuery->Close();
    WorkQuery->SetDatabaseName(DatabaseName());
}

void TFilterTable::GetRangeSQL(kest::SqlWhere& Where, QString& Text)
{
    Text = rangeSQL(Where);
}

QStringList TFilterTable::browseFieldNames()
{
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        if (f->Visible() && isBrowseType(f->DataType())) {
            names << f->FieldName().toLower();
        }
    }
    // A page's rows are shown: their markers and colours are worked out
    // from fields that no column may show.
    if (kest::dataSeams().FilterTableCalcFieldHook) {
        kest::dataSeams().FilterTableCalcFieldHook(*this, names, true);
    }
    QStringList fields;
    for (const QString& n : names) {
        const TField* f = FindField(n);
        if (f != nullptr && !f->Calculated() && !fields.contains(n, Qt::CaseInsensitive)) {
            fields << kest::db::checkedName(n);
        }
    }
    return fields;
}

void TFilterTable::PrepareRecordQuery()
{
    SetUseQuery(true);
    BrowseQuery->Close();
    BrowseQuery->SetDatabaseName(DatabaseName());
    BrowseQuery->SetSQL(QStringLiteral("Select ") + browseFieldNames().join(QLatin1Char(',')) + QStringLiteral(" from ") +
                        kest::db::checkedName(TableName()) + QStringLiteral("\n where ") +
                        kest::db::checkedName(Fields(0)->FieldName()) + QStringLiteral(" = :ID"));
}

void TFilterTable::OpenRecordQuery(const QString& IDText)
{
    bool ok = false;
    const qint64 id = IDText.trimmed().toLongLong(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(IDText));
    }
    if (BrowseQuery == nullptr || BrowseQuery->SQL().isEmpty()) {
        PrepareRecordQuery();
    }
    BrowseQuery->Close();
    BrowseQuery->ParamByName(QStringLiteral("ID")).SetValue(id);
    BrowseQuery->Open();
}

void TFilterTable::LoadBrowsePage(int Count, bool Forward)
{
    SetUseQuery(true);
    TFilterQuery& q = *BrowseQuery;
    q.Close();
    const QStringList columns = browseFieldNames();
    // The columns of the last page (or record) read are known: the query
    // keeps them, else opening it would run it once more just to learn them.
    bool sameColumns = q.FieldDefs().Count() == columns.size();
    for (int i = 0; sameColumns && i < columns.size(); ++i) {
        sameColumns = q.FieldDefs().Items(i).Name().compare(columns[i], Qt::CaseInsensitive) == 0;
    }
    if (!sameColumns) {
        q.FieldDefs().Clear();
    }
    q.ClearFields();
    q.OnCalcFields = OnCalcFields;
    q.TDataSet::BeforeOpen = BeforeOpen;
    q.SetAutoCalcFields(AutoCalcFields());
    q.SetDatabaseName(DatabaseName());
    BrowseIDs.clear();

    const QString id = kest::db::checkedName((IDField != nullptr ? IDField : Fields(0))->FieldName());
    const QString table = kest::db::checkedName(TableName());
    QString order;
    if (sortOrFilter_ && !KeyList.empty()) {
        const int last = int(KeyList.size()) - 1;
        ListPos = std::clamp(ListPos, 0, last);
        for (int taken = 0; taken < Count; ++taken) {
            BrowseIDs << int(KeyList[size_t(ListPos)].id);
            const bool more = Forward ? ListPos < last : ListPos > 0;
            if (!more || taken + 1 == Count) {
                break;
            }
            ListPos += Forward ? 1 : -1;
        }
    } else {
        kest::SqlWhere range;
        range.prefix = QStringLiteral("r");
        const QString rangeText = rangeSQL(range);
        order = QStringLiteral(" Order By ") + id + (Forward ? QString() : QStringLiteral(" DESC"));
        PrepareWorkQuery();
        // Only the page's IDs: the range may hold a great many more.
        WorkQuery->SetSQL(QStringLiteral("Select %1 from %2 where %1 %3 :from").arg(id, table, Forward ? ">=" : "<=") +
                          (rangeText.isEmpty() ? QString() : QStringLiteral(" AND ") + rangeText) + order +
                          QStringLiteral(" LIMIT %1").arg(std::max(Count, 1)));
        WorkQuery->ParamByName(QStringLiteral("from")).SetValue(BrowseID);
        bindWhere(*WorkQuery, range);
        WorkQuery->Open();
        for (int taken = 0; taken < Count && !WorkQuery->Eof(); ++taken, WorkQuery->Next()) {
            BrowseID = WorkQuery->Fields(0)->AsInteger();
            BrowseIDs << BrowseID;
        }
        WorkQuery->Close();
    }
    if (BrowseIDs.isEmpty()) {
        return;
    }
    QStringList marks;
    for (int i = 0; i < BrowseIDs.size(); ++i) {
        marks << QStringLiteral(":p%1").arg(i + 1);
    }
    q.SetSQL(QStringLiteral("Select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table +
             QStringLiteral("\nWhere ") + id + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
             QStringLiteral(") ") + order);
    for (int i = 0; i < BrowseIDs.size(); ++i) {
        q.ParamByName(QStringLiteral("p%1").arg(i + 1)).SetValue(BrowseIDs[i]);
    }
    q.Open();
    // The page shows the table's columns as the table does.
    int position = 0;
    for (int i = 0; i < FieldCount(); ++i) {
        if (TField* f = q.FindField(Fields(i)->FieldName())) {
            f->SetVisible(Fields(i)->Visible());
            f->SetIndex(position++);
        }
    }
}

void TFilterTable::LoadBrowsePageAt(int First, int Count)
{
    if (sortOrFilter_) {
        ListPos = First;
    } else {
        BrowseID = 0;
        BrowseMoveBy(First);
    }
    LoadBrowsePage(Count, true);
}

void TFilterTable::BrowseMoveBy(int Distance)
{
    const QString id = kest::db::checkedName((IDField != nullptr ? IDField : Fields(0))->FieldName());
    kest::SqlWhere range;
    range.prefix = QStringLiteral("r");
    const QString rangeText = rangeSQL(range);
    const bool up = Distance > 0;
    PrepareWorkQuery();
    WorkQuery->SetSQL(QStringLiteral("Select %1 from %2 where %1 %3 :from").arg(id, kest::db::checkedName(TableName()),
                                                                              up ? ">=" : "<=") +
                      (rangeText.isEmpty() ? QString() : QStringLiteral(" AND ") + rangeText) +
                      QStringLiteral(" Order By ") + id + (up ? QString() : QStringLiteral(" DESC")) +
                      QStringLiteral(" LIMIT %1").arg(qint64(std::abs(Distance)) + 1));
    WorkQuery->ParamByName(QStringLiteral("from")).SetValue(BrowseID);
    bindWhere(*WorkQuery, range);
    WorkQuery->Open();
    int lastSeen = 0;
    int moved = 0;
    for (; !WorkQuery->Eof(); WorkQuery->Next()) {
        lastSeen = WorkQuery->Fields(0)->AsInteger();
        if (moved == std::abs(Distance)) {
            break;
        }
        ++moved;
    }
    const bool reached = moved == std::abs(Distance) && !WorkQuery->Eof();
    WorkQuery->Close();
    if (reached) {
        BrowseID = lastSeen;
    } else {
        BrowseID = up ? lastSeen : 0;
    }
    BrowseID = std::max(BrowseID, 0);
}
