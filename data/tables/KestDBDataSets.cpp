// The data dictionary's routines that work on open data sets.

#include "FieldTags.h"
#include "KestDB.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

void SetMainDatabaseName(TDataSet& DataSet)
{
    if (auto* table = dynamic_cast<TTable*>(&DataSet)) {
        table->SetDatabaseName(LogDatabaseName);
    } else if (auto* query = dynamic_cast<TQuery*>(&DataSet)) {
        query->SetDatabaseName(LogDatabaseName);
    }
}

void SetPrimaryIndex(TTable& Table, bool Use)
{
    QString wanted;
    if (Use) {
        // An SQL server names the primary index after its table; the
        // engine's own tables keep it nameless, and a name the table does
        // not have would make the next open fail.
        const QString name = kest::primaryIndexName(Table.TableName());
        Table.UpdateIndexDefs();
        if (Table.IndexDefs().IndexOf(name) >= 0) {
            wanted = name;
        }
    }
    if (Table.IndexName().compare(wanted, Qt::CaseInsensitive) != 0 || !Table.IndexFieldNames().isEmpty()) {
        Table.SetIndexName(wanted);
    }
}

void ZeroNullSmallints(TDataSet& DataSet)
{
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* field = DataSet.Fields(i);
        // Calculated flags (the tree's Root) are not stored and cannot be set.
        if (field->FieldKind() == fkData && field->DataType() == ftSmallint && field->IsNull()) {
            field->SetAsInteger(0);
        }
    }
}

void FillFieldList(TDataSet& DataSet, QList<TFieldListEntry>& Strings, int MaxSize)
{
    Strings.clear();
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* field = DataSet.Fields(i);
        if (field->Tag() & kest::TagNeverShown) {
            continue;
        }
        const TFieldType type = field->DataType();
        const bool scalar = (type >= ftString && type <= ftDateTime) || type == ftAutoInc;
        bool taken = false;
        if (scalar) {
            taken = MaxSize < 0 || field->Size() <= MaxSize;
        } else if (type == ftMemo) {
            taken = MaxSize == -2;
        }
        if (!taken) {
            continue;
        }
        if (IsLayoutField(field->FieldName()) && !IsOnLogForm(field->FieldName())) {
            continue;
        }
        Strings.append({field->DisplayLabel(), field});
    }
}

int IndexOfFieldEntry(const QList<TFieldListEntry>& Entries, const QString& Name)
{
    for (int i = 0; i < Entries.size(); ++i) {
        if (Entries[i].Field->FieldName().compare(Name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}
