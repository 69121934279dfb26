/*
 * Compares how far a table's counter and this connection's own tally moved between two polls; a
 * surplus means foreign writes.
 */
#include "TableChangeWatcher.h"

#include "Database.h"
#include "Driver.h"

#include <QTimer>

namespace kest::db {

TableChangeWatcher::TableChangeWatcher(TDatabase& database, const QString& table, int intervalMs, QObject* parent)
    : QObject(parent), db_(database), table_(table)
{
    Connection& c = db_.connection();
    // Both baselines start here, so earlier changes are not reported.
    seen_ = c.tableChangeCount(table_);
    ownSeen_ = c.ownTableChanges(table_);
    if (intervalMs > 0) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_->start(intervalMs);
    }
}

bool TableChangeWatcher::poll()
{
    Connection& c = db_.connection();
    // Counter 10 to 13 with own writes 4 to 6: 3 > 2, so true.
    const qint64 now = c.tableChangeCount(table_);
    const qint64 own = c.ownTableChanges(table_);
    // Each write bumps the counter once; what this connection did itself is
    // no news to it.
    const bool others = now - seen_ > own - ownSeen_;
    // Stored before the callback, so a poll() inside it does not report the same change again.
    seen_ = now;
    ownSeen_ = own;
    if (others && OnTableChanged) {
        OnTableChanged();
    }
    return others;
}

} // namespace kest::db
