#include "Driver.h"

#include "DBErrors.h"

#include <QDateTime>
#include <algorithm>

namespace kest::db {

bool Statement::dateTimeParts(int column, QDate& date, QTime& time) const
{
    const QDateTime dt = value(column, ftDateTime).toDateTime();
    if (!dt.isValid()) {
        return false;
    }
    date = dt.date();
    time = dt.time();
    return true;
}

RunResult run(Connection& c, const QString& sql, const QVariantList& values)
{
    RunResult r;
    r.stmt = c.prepare(sql);
    for (int i = 0; i < values.size(); ++i) {
        r.stmt->bind(i, values[i]);
    }
    r.row = r.stmt->step();
    return r;
}

bool isPlainIdentifier(const QString& name)
{
    // Every character is looked at: a pattern ending in "$" would also take
    // a name followed by a line break, which then reaches the SQL text.
    if (name.isEmpty() || name.front().isDigit()) {
        return false;
    }
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

QString checkedName(const QString& name)
{
    if (!isPlainIdentifier(name)) {
        throw EDBEngineError(errc::InvalidName, QStringLiteral("Invalid name: '%1'").arg(name));
    }
    return name;
}

void Connection::prepareChangeTables()
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QLatin1String(kChangeTableColumns));
    // This connection's own bumps live in a temporary table so that a
    // rolled-back write takes its bump back with it and is never taken
    // for one's own later.
    exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS kest_own_changes (tbl VARCHAR(64) PRIMARY KEY, counter BIGINT NOT NULL)"));
}

void Connection::noteRowWrite(const QString& table, QVector<QVariant> before, QVector<QVariant> after)
{
    constexpr size_t kKept = 16;
    ++writes_;
    if (rowWrites_.size() == kKept) {
        rowWrites_.pop_front();
    }
    rowWrites_.push_back({writes_, table, std::move(before), std::move(after)});
}

bool Connection::rowWritesSince(quint64 Since, std::vector<const RowWrite*>& writes) const
{
    writes.clear();
    quint64 next = Since + 1;
    for (const RowWrite& w : rowWrites_) {
        if (w.write < next) {
            continue;
        }
        if (w.write != next) {
            return false;
        }
        writes.push_back(&w);
        ++next;
    }
    return next == writes_ + 1;
}

void Connection::recordOwnChange(const QString& key)
{
    run(*this, QStringLiteral("INSERT INTO kest_own_changes (tbl, counter) VALUES (?, 1) "
                              "ON CONFLICT (tbl) DO UPDATE SET counter = kest_own_changes.counter + 1"),
        {key});
    ++ownChanges_[key];
}

void Connection::noteTableChange(const QString& table)
{
    if (!changeTableReady_) {
        prepareChangeTables();
        // Made inside a transaction, the tables go again when it rolls back.
        changeTableReady_ = !inTransaction();
    }
    const QString key = table.toLower();
    run(*this, QStringLiteral("INSERT INTO kest_changes (tbl, counter) VALUES (?, 1) "
                              "ON CONFLICT (tbl) DO UPDATE SET counter = kest_changes.counter + 1"),
        {key});
    recordOwnChange(key);
}

qint64 Connection::tableChangeCount(const QString& table)
{
    try {
        auto r = run(*this, QStringLiteral("SELECT counter FROM kest_changes WHERE tbl = ?"), {table.toLower()});
        return r.row ? r.stmt->int64(0) : 0;
    } catch (const EDBEngineError& e) {
        if (e.ErrorCode() == errc::TableNotFound) {
            return 0; // no table has changed yet on this database
        }
        throw;
    }
}

qint64 Connection::ownTableChanges(const QString& table) const
{
    const QString key = table.toLower();
    // Never bumped here: nothing to read (and no temporary table to read it from).
    if (!bumpedHere(key)) {
        return 0;
    }
    auto& self = const_cast<Connection&>(*this);
    try {
        auto r = run(self, QStringLiteral("SELECT counter FROM kest_own_changes WHERE tbl = ?"), {key});
        return r.row ? r.stmt->int64(0) : 0;
    } catch (const EDBEngineError& e) {
        if (e.ErrorCode() == errc::TableNotFound) {
            return 0; // made in a transaction that rolled back
        }
        throw;
    }
}

} // namespace kest::db
