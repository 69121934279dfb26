#pragma once
// The structure of a database at level 0, the old structure an upgrade
// starts from: declared field and index names (most with a leading
// underscore), Boolean and auto-increment fields, short text fields, a
// 40-character title, no date of the target, no custom fields of the work
// requests, no per-user settings memo, and neither RevTable nor Lookups.
// The work-request tables and the lookup tables live in two folders.

#include "data/tables/TableStructures.h"

namespace kest {

// The tables of a level-0 database: AllTables without RevTable.
QStringList levelZeroTables();
// The structure of a level-0 table under its current table name.
// ELogicError for RevTable, Lookups and unknown tables.
TableSpec levelZeroStructure(const QString& tableName);
// The folder, below the server directory, that holds a level-0 table:
// "Lookups" for People and the lookup tables, else "Log".
QString levelZeroFolder(const QString& tableName);

} // namespace kest
