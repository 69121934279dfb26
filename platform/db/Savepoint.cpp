/*
 * Wraps writes in either a transaction of its own or a savepoint nested in the caller's, and
 * undoes them on destruction unless commit() succeeded.
 */
#include "Savepoint.h"

namespace kest::db {

Savepoint::Savepoint(Connection& c) : c_(c)
{
    const QString begin = c_.beginWriteStatement();
    if (!begin.isEmpty() && !c_.inTransaction()) {
        c_.execControl(begin);
        outer_ = true;
    } else {
        c_.execControl(QStringLiteral("SAVEPOINT kest_sp"));
        mark_ = c_.ownChangeMark();
    }
}

Savepoint::~Savepoint()
{
    if (!done_) {
        try {
            if (outer_) {
                c_.execControl(QStringLiteral("ROLLBACK"));
            } else {
                // ROLLBACK TO undoes the writes but leaves kest_sp open, so the RELEASE has to
                // follow.
                c_.execControl(QStringLiteral("ROLLBACK TO kest_sp"));
                c_.rollBackOwnChanges(mark_);
                c_.execControl(QStringLiteral("RELEASE kest_sp"));
            }
            c_.noteWrite();
        } catch (...) {
            // The error that brought us here is the one the caller sees.
        }
    }
}

void Savepoint::commit()
{
    c_.execControl(outer_ ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE kest_sp"));
    // Not reached when COMMIT throws, so the destructor still rolls back.
    done_ = true;
}

} // namespace kest::db
