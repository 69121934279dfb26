#include "Savepoint.h"

namespace kest::db {

Savepoint::Savepoint(Connection& c) : c_(c)
{
    const QString begin = c_.beginWriteStatement();
    if (!begin.isEmpty() && !c_.inTransaction()) {
        c_.exec(begin);
        outer_ = true;
    } else {
        c_.exec(QStringLiteral("SAVEPOINT kest_sp"));
    }
}

Savepoint::~Savepoint()
{
    if (!done_) {
        try {
            if (outer_) {
                c_.exec(QStringLiteral("ROLLBACK"));
            } else {
                c_.exec(QStringLiteral("ROLLBACK TO kest_sp"));
                c_.exec(QStringLiteral("RELEASE kest_sp"));
            }
            c_.noteWrite();
        } catch (...) {
            // The error that brought us here is the one the caller sees.
        }
    }
}

void Savepoint::commit()
{
    c_.exec(outer_ ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE kest_sp"));
    done_ = true;
}

} // namespace kest::db
