#include "Savepoint.h"

namespace kest::db {

Savepoint::Savepoint(Connection& c) : c_(c)
{
    c_.exec(QStringLiteral("SAVEPOINT kest_sp"));
}

Savepoint::~Savepoint()
{
    if (!done_) {
        try {
            c_.exec(QStringLiteral("ROLLBACK TO kest_sp"));
            c_.exec(QStringLiteral("RELEASE kest_sp"));
            c_.noteWrite();
        } catch (...) {
            // The error that brought us here is the one the caller sees.
        }
    }
}

void Savepoint::commit()
{
    c_.exec(QStringLiteral("RELEASE kest_sp"));
    done_ = true;
}

} // namespace kest::db
