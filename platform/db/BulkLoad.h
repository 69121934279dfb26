#pragma once
// Appending many rows to a table at once (the upload into SQL mode).

#include "Driver.h"

class TDatabase;

namespace kest::db {

// Appends the rows next gives (values in the order of columns, as the
// fields hold them) to the table, all or nothing, also inside a transaction
// the caller started. Uses the driver's bulk path (COPY on PostgreSQL), else
// one prepared INSERT per row; then the database gathers the table's
// statistics where its planner needs them. Autoincrement numbers continue
// after the highest value loaded; other programs hear of the change as of
// any write.
// Returns the number of rows; EDBEngineError with the engine's code when a
// row is refused (and then nothing was kept).
qint64 bulkAppend(TDatabase& db, const QString& table, const QStringList& columns, const Connection::RowSource& next);

} // namespace kest::db
