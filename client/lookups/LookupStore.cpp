#include "LookupStore.h"

#include "data/tables/KestDB.h"
#include "data/tables/QuorTableCache.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Savepoint.h"
#include "platform/db/Table.h"

namespace kest::lookups {

namespace {

bool ownRow(TTable& Table, TQuorTableCache& Cache)
{
    return !Cache.InShared() || Table.Fields(0)->AsString().compare(Cache.Name(), Qt::CaseInsensitive) == 0;
}

// The table's cursor may hold a read open; a savepoint needs it released.
TDatabase& databaseOf(TTable& Table)
{
    TDatabase* database = Table.Database();
    database->connection().releaseStreams();
    return *database;
}

} // namespace

int KeyFieldIndex(const TQuorTableCache& Cache)
{
    return Cache.InShared() ? 1 : 0;
}

QVector<TLookupRow> ReadLookupRows(const QString& DatabaseName, TQuorTableCache& Cache)
{
    TTable table;
    table.SetDatabaseName(DatabaseName);
    table.SetTableName(Cache.PhysicalName());
    table.SetReadOnly(true);
    table.Open();
    QVector<TLookupRow> rows;
    TField* key = table.Fields(KeyFieldIndex(Cache));
    TField* flag = table.FindField(fld_Inactive);
    for (table.First(); !table.Eof(); table.Next()) {
        if (ownRow(table, Cache)) {
            rows.append({key->AsString(), flag != nullptr && flag->AsInteger() != 0});
        }
    }
    return rows;
}

bool LocateLookupRow(TTable& Table, TQuorTableCache& Cache, const QString& Key)
{
    if (Cache.InShared()) {
        return Table.Locate(Table.Fields(0)->FieldName() + u';' + Table.Fields(1)->FieldName(),
                            QVariantList{Cache.Name(), Key}, {loCaseInsensitive});
    }
    return Table.Locate(Table.Fields(0)->FieldName(), Key, {loCaseInsensitive});
}

void PostLookupRow(TTable& Table, TQuorTableCache& Cache)
{
    // The stamp goes first: when it cannot be written the row is still in
    // edit; when the post fails, the stamp is rolled back with it.
    kest::db::Savepoint together(databaseOf(Table).connection());
    Cache.TouchRevision();
    Table.Post();
    together.commit();
}

void DeleteLookupRow(TTable& Table, TQuorTableCache& Cache)
{
    kest::db::Savepoint together(databaseOf(Table).connection());
    Cache.TouchRevision();
    Table.Delete();
    together.commit();
}

} // namespace kest::lookups
