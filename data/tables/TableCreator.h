#pragma once
// Makes tables of the structures in code on a database, and turns those
// structures into the engine's field and index definitions, so that a
// structure read back from a database can be compared with the one in code.

#include "data/tables/TableStructures.h"
#include "platform/db/FieldDefs.h"

class TDatabase;

namespace kest {

// The engine's field type for a type of the structures.
TFieldType engineFieldType(FieldType type);
// The engine's index options for options of the structures.
TIndexOptions engineIndexOptions(unsigned options);

// The structure's fields, in order, as engine definitions.
TFieldDefs engineFieldDefs(const TableSpec& tableSpec);
// The structure's indexes (primary first) as engine definitions.
TIndexDefs engineIndexDefs(const TableSpec& tableSpec);

// Creates the table of the structure on the open database under
// tableSpec.Name. EDBEngineError when a table of that name exists already.
void createTable(TDatabase& database, const TableSpec& tableSpec);
// Creates every table of structuredTables() in its current structure, in
// one transaction: either all are made or none.
void createCurrentTables(TDatabase& database);

} // namespace kest
