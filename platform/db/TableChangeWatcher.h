#pragma once
// Tells when other programs (or other sessions) changed a table: polls the
// table's change counter on the thread it lives on (the UI thread) and calls
// OnTableChanged when the counter moved by more than this connection's own
// writes.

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
