#pragma once
// A database transaction tied to a scope: rolled back when the scope is
// left (by return or exception) without commit().
//     kest::db::TransactionGuard transaction(database);
//     ...writes...; transaction.commit();

class TDatabase;

namespace kest::db {

class TransactionGuard {
public:
    // Starts the transaction; EDBEngineError when one is already active.
    [[nodiscard]] explicit TransactionGuard(TDatabase& db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    // Commits; after it the guard does nothing more.
    void commit();

private:
    TDatabase& db_;
    bool done_ = false;
};

} // namespace kest::db
