/*
 * Builds one SELECT over a lookup table and hands the opened query to the program's detail view
 * hook. The columns come from the data fields of Source, narrowed by OutputFields; the conditions
 * narrow the rows to one key or to the active ones. Field and table names are pasted into the SQL
 * text while values travel as parameters, so each placeholder added to the WHERE list needs its
 * bind under the same test further down.
 */
#include "LookupOutput.h"

#include "LookupEditRules.h"
#include "LookupStore.h"

#include "client/app/ClientSeams.h"
#include "data/gui/Rules.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

using kest::lookups::KeyFieldIndex;
using kest::lookups::OutputFields;

bool ShowLookupRows(TFilterTable& Source, const TQuorTableCache& Cache, const TRules* Rules,
                    const TLookupOutput& Output)
{
    const auto& opener = kest::clientSeams().OpenDetailView;
    if (!opener) {
        return false;
    }
    QStringList data;
    QStringList hidden;
    for (int i = 0; i < Source.FieldCount(); ++i) {
        TField* field = Source.Fields(i);
        // A field of another kind has no column in the table, so the SELECT could not name it.
        if (field->FieldKind() != fkData) {
            continue;
        }
        data.append(field->FieldName());
        if (Rules != nullptr && Rules->HasFlag(field->FieldName(), 1) != 0) {
            hidden.append(field->FieldName());
        }
    }
    const bool isPeople = Cache.Name().compare(tblPeople, Qt::CaseInsensitive) == 0;
    const QString keyField = Source.Fields(KeyFieldIndex(Cache))->FieldName();
    TQuery output;
    output.SetDatabaseName(Source.DatabaseName());
    QStringList where;
    if (Cache.InShared()) {
        where.append(QStringLiteral("LOWER(%1) = :tablename").arg(Source.Fields(0)->FieldName()));
    }
    // A given key wins over the inactive filter, so a retired row asked for by key is still shown.
    // A null flag counts as active.
    if (!Output.Key.isEmpty()) {
        where.append(QStringLiteral("LOWER(%1) = :keyvalue").arg(keyField));
    } else if (!Output.WithInactive && Source.FindField(fld_Inactive) != nullptr) {
        where.append(QStringLiteral("(%1 IS NULL OR %1 = 0)").arg(fld_Inactive));
    }
    // With a shared table and a key this ends in WHERE LOWER(first field) = :tablename AND
    // LOWER(second field) = :keyvalue, ordered by the second field.
    output.SetSQL(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(OutputFields(data, hidden, isPeople).join(QStringLiteral(", ")), Source.TableName(),
                           where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                           keyField));
    if (Cache.InShared()) {
        output.ParamByName(QStringLiteral("tablename")).SetAsString(Cache.Name().toLower());
    }
    if (!Output.Key.isEmpty()) {
        output.ParamByName(QStringLiteral("keyvalue")).SetAsString(Output.Key.toLower());
    }
    output.Open();
    for (int i = 0; i < output.FieldCount(); ++i) {
        // Matched by name, not position, because the query may hold fewer columns than Source.
        if (TField* own = Source.FindField(output.Fields(i)->FieldName())) {
            output.Fields(i)->SetDisplayLabel(own->DisplayLabel());
        }
    }
    // The detail view finds a row by its first shown column: in the shared
    // table that is the key, not the column telling the tables apart.
    if (Cache.InShared()) {
        if (TField* tableColumn = output.FindField(Source.Fields(0)->FieldName())) {
            tableColumn->SetVisible(false);
        }
    }
    QString shownKey;
    if (!Output.Key.isEmpty()) {
        const TField* key = output.FindField(keyField);
        // The match ignored case, so "abc" may have found "ABC": the stored spelling is passed on,
        // or the key as asked when no row came back.
        shownKey = key != nullptr && !output.IsEmpty() ? key->AsString() : Output.Key;
    }
    opener(output, shownKey, QString(), Output.Action, Output.Layout, Output.EditCallback, Output.Caption);
    return true;
}
