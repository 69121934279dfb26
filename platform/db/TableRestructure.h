#pragma once
// Rebuilds a table by copying its records into a new table of the wanted
// structure and putting the new table in the old one's place, all inside one
// transaction: a rebuild that fails, throws or is aborted leaves the table
// exactly as it was (rows, field and index definitions). Other programs keep
// reading the old table until the commit.

#include "FieldDefs.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class TDatabase;

namespace kest::db {

// One record on its way into the new table. The new values start as the
// old values of the fields mapped to them (converted to the new types).
class RebuildRecord {
public:
    RebuildRecord(const TFieldDefs& oldFields, const TFieldDefs& newFields);
    // The record's position in the old table, counted from 1.
    qint64 number() const { return number_; }
    // The value of a field of the old structure; EDatabaseError for an unknown name.
    QVariant oldValue(const QString& oldField) const;
    // The value a field of the new structure will get; EDatabaseError for an unknown name.
    QVariant value(const QString& newField) const;
    void setValue(const QString& newField, const QVariant& v);
    // Leaves this record out of the new table.
    void skip() { skipped_ = true; }
    bool skipped() const { return skipped_; }

    // Used by the rebuild for each record.
    void reset(qint64 number, QVector<QVariant> oldValues, QVector<QVariant> newValues);
    const QVector<QVariant>& newValues() const { return new_; }

private:
    const TFieldDefs& oldFields_;
    const TFieldDefs& newFields_;
    qint64 number_ = 0;
    QVector<QVariant> old_;
    QVector<QVariant> new_;
    bool skipped_ = false;
};

struct TableRestructure {
    // The new fields in table order; unset keeps the table's fields.
    std::optional<TFieldDefs> fields;
    // The new indexes; unset keeps the table's indexes.
    std::optional<TIndexDefs> indexes;
    // Old field name -> new field name (case ignored). An old field not in
    // the map fills the new field of the same name, if there is one; an
    // empty new name drops the old field's values.
    QHash<QString, QString> fieldMap;
    // Called for each record before it is written; may change or skip it.
    // Whatever it throws ends the rebuild (nothing changed) and reaches the caller.
    std::function<void(RebuildRecord& record)> onRecord;
    // Called with (records copied, records in the table) before the first
    // record and after each one; returning false aborts the rebuild.
    std::function<bool(qint64 done, qint64 total)> progress;
};

// Rebuilds the table as the restructure says, taking the table for
// exclusive use meanwhile. A value that does not convert to its new field's
// type becomes null, text is cut to the new field's size, and autoincrement
// fields keep counting where they were. Returns false when the progress
// callback aborted. EDBEngineError TableBusy when another program (or table
// object) has the table open; any other error of the copy as it arose. In
// every case but true, the table is left as it was.
[[nodiscard]] bool restructureTable(TDatabase& db, const QString& table, const TableRestructure& restructure);

} // namespace kest::db
