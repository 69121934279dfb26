#pragma once
// The one place where SQL written in the older server dialect becomes
// PostgreSQL: index hints "(index = x)" are dropped, CHARINDEX(a, b)
// becomes strpos(b, a), CONVERT(type, x) a CAST, SELECT TOP n a LIMIT,
// the @@ server variables their PostgreSQL counterparts, CLUSTERED goes,
// and the table builder's type names (bit, money, datetime, image, ...)
// become the types the engine reads back as the same field kinds.
// Literals, quoted names and comments are never touched. Text without any
// of these forms (everything the engine writes itself) comes back as it is.

#include <QString>

namespace kest::db::pg {

// EDBEngineError for an @@ variable that has no counterpart.
QString fromServerDialect(const QString& sql);

} // namespace kest::db::pg
