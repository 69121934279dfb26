#pragma once
// Where a cache test's tables live, as one text a second program can be
// given on its command line: a database directory (the shared-directory
// driver), or a PostgreSQL connection description "key=value ..." whose
// "schema" names the schema of the tables (SQL mode).

#include "platform/db/Database.h"
#include "tests/support/TestServer.h"

#include <QString>

namespace kest::test {

inline bool isSqlLocation(const QString& location)
{
    return location.contains(QLatin1Char('='));
}

// Opens Database under Alias on Location.
inline void openCacheDatabase(TDatabase& database, const QString& alias, const QString& location)
{
    database.SetDatabaseName(alias);
    if (isSqlLocation(location)) {
        database.SetDriverName(QStringLiteral("POSTGRESQL"));
        database.Params() = testServerParams(location);
    } else {
        database.SetDirectory(location);
    }
    database.Open();
}

} // namespace kest::test
