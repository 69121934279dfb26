#include "SqlDialect.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"

namespace kest {

const SqlDialect& sqliteDialect()
{
    static const SqlDialect d{
        .name = QStringLiteral("sqlite"),
        .textCast = QStringLiteral("CAST(%1 AS TEXT)"),
        .contains = QStringLiteral("instr(%1, %2) > 0"),
        .binaryCollate = QStringLiteral(" COLLATE BINARY"),
        // The engine registers kest_fold on every connection it opens.
        .caseFold = QStringLiteral("kest_fold(%1)"),
        .local = true,
        // The engine registers kest_contains beside kest_fold.
        .foldedContains = QStringLiteral("kest_contains(%1, %2)"),
        // SQLite takes no array parameter.
        .inArray = QString(),
    };
    return d;
}

const SqlDialect& postgresDialect()
{
    // strpos needs a deterministic collation; "C" is also the byte order
    // that in-memory comparisons use. lower() works by the column's own
    // collation: under a UTF-8 locale (the database's default) that is the
    // simple lower-case mapping of every character, the program's rule.
    static const SqlDialect d{
        .name = QStringLiteral("postgresql"),
        .textCast = QStringLiteral("CAST(%1 AS VARCHAR)"),
        .contains = QStringLiteral("%1 LIKE %2"),
        .binaryCollate = QStringLiteral(" COLLATE \"C\""),
        .caseFold = QStringLiteral("lower(%1)"),
        .local = false,
        // lower() folds by the column's collation; the search runs on its
        // result under "C", as contains does.
        .foldedContains = QStringLiteral("lower(%1) COLLATE \"C\" LIKE %2"),
        .containsPattern = true,
        .inArray = QStringLiteral("%1 = ANY(CAST(%2 AS integer[]))"),
    };
    return d;
}

const SqlDialect& dialectNamed(const QString& driverName)
{
    if (driverName == sqliteDialect().name) {
        return sqliteDialect();
    }
    if (driverName == postgresDialect().name) {
        return postgresDialect();
    }
    throw ELogicError(QStringLiteral("No SQL dialect for the driver %1").arg(driverName));
}

const SqlDialect& dialectOf(const TDataSet* dataSet)
{
    QString databaseName;
    if (const auto* t = dynamic_cast<const TTable*>(dataSet)) {
        databaseName = t->DatabaseName();
    } else if (const auto* q = dynamic_cast<const TQuery*>(dataSet)) {
        databaseName = q->DatabaseName();
    }
    if (databaseName.isEmpty()) {
        return sqliteDialect();
    }
    TDatabase* db = Session().OpenDatabase(databaseName);
    return dialectNamed(db->connection().behaviour().name);
}

} // namespace kest
