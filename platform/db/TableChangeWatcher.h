#pragma once
// Tells when other programs (or other sessions) changed a table: polls the
// table's change counter on the thread it lives on (the UI thread) and calls
// OnTableChanged when the counter moved by more than this connection's own
// writes.
//
// The counter moves, in the write's own transaction, for: records posted
// and deleted through table objects; SQL run with TQuery::ExecSQL whose
// statement is an INSERT, UPDATE, DELETE or REPLACE of the table and
// touched a row; emptying, creating, deleting or renaming the table (under
// either name), adding or deleting an index; a rebuild. It does not move
// for writes that roll back, for SQL that changes the table in another way
// (a trigger, a statement written as WITH ...), nor for programs that write
// the file without the engine.

#include <QObject>
#include <QString>
#include <functional>

class TDatabase;
class QTimer;

namespace kest::db {

class TableChangeWatcher : public QObject {
public:
    // Watches the table on the database; starts polling every intervalMs
    // (0: only when poll() is called). The database must outlive the watcher.
    TableChangeWatcher(TDatabase& database, const QString& table, int intervalMs, QObject* parent = nullptr);

    // Reads the counter once; true (after calling OnTableChanged) when
    // another connection changed the table since the last poll.
    bool poll();

    std::function<void()> OnTableChanged;

private:
    TDatabase& db_;
    QString table_;
    qint64 seen_ = 0;
    qint64 ownSeen_ = 0;
    QTimer* timer_ = nullptr;
};

} // namespace kest::db
