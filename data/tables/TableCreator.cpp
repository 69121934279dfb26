/*
 * Turns declared table structures into real tables in a database. The fields and indexes of a
 * TableSpec are translated separately into the platform layer's definitions, which then go to the
 * database's catalogue in one call. Building the full set repeats this for each structured table
 * inside one transaction.
 */
#include "TableCreator.h"

#include "platform/db/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"

namespace kest {

TFieldType engineFieldType(FieldType type)
{
    switch (type) {
    case FieldType::String: return ftString;
    case FieldType::Smallint: return ftSmallint;
    case FieldType::Integer: return ftInteger;
    case FieldType::Word: return ftWord;
    case FieldType::Boolean: return ftBoolean;
    case FieldType::Float: return ftFloat;
    case FieldType::Currency: return ftCurrency;
    case FieldType::BCD: return ftBCD;
    case FieldType::Date: return ftDate;
    case FieldType::Time: return ftTime;
    case FieldType::DateTime: return ftDateTime;
    case FieldType::AutoInc: return ftAutoInc;
    case FieldType::Memo: return ftMemo;
    case FieldType::Blob: return ftBlob;
    case FieldType::Graphic: return ftGraphic;
    case FieldType::Bytes: return ftBytes;
    }
    // The switch has no default, so a compiler can warn when a new FieldType lacks a case; a value
    // matching none ends here as ftUnknown.
    return ftUnknown;
}

// Bits are tested independently, so options combine: idxPrimary with idxDescending gives ixPrimary
// with ixDescending. A bit not tested here is dropped silently.
TIndexOptions engineIndexOptions(unsigned options)
{
    // The two option sets number their bits differently; map them by name.
    TIndexOptions result;
    if (options & kest::idxPrimary) {
        result |= ::ixPrimary;
    }
    if (options & kest::idxUnique) {
        result |= ::ixUnique;
    }
    if (options & kest::idxCaseInsensitive) {
        result |= ::ixCaseInsensitive;
    }
    if (options & kest::idxDescending) {
        result |= ::ixDescending;
    }
    return result;
}

TFieldDefs engineFieldDefs(const TableSpec& tableSpec)
{
    TFieldDefs defs;
    for (const FieldSpec& field : tableSpec.Fields) {
        defs.Add(field.Name, engineFieldType(field.Type), field.Size, field.Required);
    }
    return defs;
}

TIndexDefs engineIndexDefs(const TableSpec& tableSpec)
{
    TIndexDefs defs;
    for (const IndexSpec& index : tableSpec.Indexes) {
        defs.Add(index.Name, index.Fields, engineIndexOptions(index.Options));
    }
    return defs;
}

void createTable(TDatabase& database, const TableSpec& tableSpec)
{
    database.catalogue().createTable(tableSpec.Name, engineFieldDefs(tableSpec), engineIndexDefs(tableSpec));
}

void createCurrentTables(TDatabase& database)
{
    db::TransactionGuard transaction(database);
    for (const QString& table : structuredTables()) {
        createTable(database, currentStructure(table));
    }
    // Reached only once every createTable call has returned; an exception in the loop skips the
    // commit.
    transaction.commit();
}

} // namespace kest
