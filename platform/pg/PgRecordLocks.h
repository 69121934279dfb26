#pragma once
// Table use and record locks kept by the server: session advisory locks,
// so they live exactly as long as the connection that took them.

#include "platform/db/Driver.h"

#include <memory>

namespace kest::db {

class PgConnection;

class PgRecordLocks : public RecordLocks {
public:
    // Takes the table's use lock (shared, or exclusive when asked);
    // EDBEngineError TableBusy when another client's use is in the way.
    // With answerLater the lock goes ahead of the connection's next
    // statement, in its trip, and settleUse gives the answer.
    PgRecordLocks(PgConnection& c, const QString& table, bool exclusive, bool answerLater = false);
    ~PgRecordLocks() override;
    PgRecordLocks(const PgRecordLocks&) = delete;
    PgRecordLocks& operator=(const PgRecordLocks&) = delete;

    void lockRow(qint64 rowId) override;
    void lockRowAndRead(qint64 rowId, const std::function<void()>& read) override;
    void unlockAll() override;
    int lockCount() const override { return int(rows_.size()); }
    void unlockAtCommit(bool on) override;
    void settleUse() override;

    // The programs holding the table's use or record locks, from the
    // server's lock and activity views, most locks first.
    static QList<LockHolder> holders(PgConnection& c, const QString& table);

private:
    // RecordLocked for a row: held by this program (own) or another one,
    // named from the server's lock view.
    [[noreturn]] void refuse(qint64 rowId, bool own);
    // Notes a record lock just taken (ms: the idle timeout its statement set, or -1).
    void taken(qint64 rowId, int ms);
    // Drops what this object notes of locks whose link has been lost.
    void forgetLost();
    // Releases one of this object's locks on the link it was taken on,
    // setting the idle timeouts too unless ms is negative; false when the
    // link was lost (and the lock with it).
    bool release(const char* function, int sub, int ms = -1);

    PgConnection& c_;
    QString table_;
    int key_;
    bool exclusive_;
    // The link the locks below were taken on (see PgConnection::link).
    quint64 link_ = 0;
    bool useHeld_ = false;
    // The answer to a use lock sent ahead of another statement, while it is owed.
    struct PendingUse {
        enum { Waiting, Taken, Refused, Failed } state = Waiting;
        quint64 link = 0;
    };
    std::shared_ptr<PendingUse> pendingUse_;
    QList<qint64> rows_;
};

} // namespace kest::db
