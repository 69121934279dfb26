#include "TransactionGuard.h"

#include "Database.h"

namespace kest::db {

TransactionGuard::TransactionGuard(TDatabase& db) : db_(db)
{
    db_.StartTransaction();
}

TransactionGuard::~TransactionGuard()
{
    if (!done_) {
        try {
            db_.Rollback();
        } catch (...) {
            // The error that ended the block is the one that matters.
        }
    }
}

void TransactionGuard::commit()
{
    db_.Commit();
    done_ = true;
}

} // namespace kest::db
