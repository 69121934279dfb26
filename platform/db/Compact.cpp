#include "Compact.h"

#include "DBErrors.h"
#include "Database.h"
#include "Driver.h"
#include "Session.h"

namespace kest::db {

ExclusiveDatabase::ExclusiveDatabase(TDatabase& db) : db_(db)
{
    db_.Open();
    db_.Session()->setDatabaseExclusive(db_.Directory(), true);
}

ExclusiveDatabase::~ExclusiveDatabase()
{
    try {
        db_.Session()->setDatabaseExclusive(db_.Directory(), false);
    } catch (...) {
        // Going back to shared use never conflicts with anyone.
    }
}

void compactDatabase(TDatabase& db)
{
    // Others reading while the file is rewritten would keep its old pages
    // alive (and, with a rollback journal, stop it): they must be out.
    ExclusiveDatabase alone(db);
    Connection& c = db.connection();
    if (c.inTransaction()) {
        throw EDBEngineError(errc::EngineError, QStringLiteral("Cannot compact the database inside a transaction."));
    }
    c.releaseStreams();
    c.exec(QStringLiteral("VACUUM"));
    c.noteWrite();
}

} // namespace kest::db
