/*
 * Tests for the fatal codes, stores an engine error's code as its first entry and throws data-set
 * errors without one.
 */
#include "DBErrors.h"

namespace kest::db::errc {
bool isFatal(int code)
{
    return code == 12033 || code == 8456 || code == 8457 || code == 8458 || code == 8715;
}
} // namespace kest::db::errc

EDBEngineError::EDBEngineError(int code, const QString& message)
    : EDatabaseError(message)
{
    errors_.append(TDBError{code, message});
}

void DatabaseError(const QString& message)
{
    throw EDatabaseError(message);
}
