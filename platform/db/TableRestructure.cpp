/*
 * Copies a table's rows one by one into a newly created table, then drops the old table and gives
 * the new one its name. Field map and index fields are checked first, before any lock is taken or
 * anything is written. One RebuildRecord is reused for the whole copy: each row is read,
 * converted, loaded into it by reset, offered to the callback, and inserted from what the record
 * then holds. Positions tie it together: value i, column i and field i of a structure belong to
 * each other throughout.
 */
#include "TableRestructure.h"

#include "Catalogue.h"
#include "DBErrors.h"
#include "Database.h"
#include "Driver.h"
#include "Savepoint.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kest::db {

namespace {

// The value as the new field type holds it; null when it does not convert.
QVariant converted(const QVariant& v, const TFieldDef& to)
{
    // Null stays null for every target type; without this a null would turn into false, an empty
    // string or empty bytes below.
    if (!v.isValid() || v.isNull()) {
        return {};
    }
    bool ok = true;
    switch (to.DataType()) {
    case ftString: {
        const QString s = v.toString();
        return to.Size() > 0 ? s.left(to.Size()) : s;
    }
    case ftMemo:
        return v.toString();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        const qlonglong n = v.toLongLong(&ok);
        if (!ok) {
            // "12.0" and the like: whole numbers written with a point.
            const double d = v.toDouble(&ok);
            // The cast cuts off the fraction, so only whole numbers survive: "12.0" gives 12.0 ==
            // 12.0 and becomes 12, while "12.5" gives 12.5 against 12.0 and becomes null.
            ok = ok && d == double(qlonglong(d));
            return ok ? QVariant(int(d)) : QVariant();
        }
        return ok ? QVariant(int(n)) : QVariant();
    }
    case ftBoolean:
        // This conversion cannot fail, so it never yields null: Qt takes text as false when it is
        // empty, "0" or "false", and any other text as true.
        return v.toBool();
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case ftDate: {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ftTime: {
        const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case ftDateTime: {
        // A plain date becomes the first moment of that day.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        return v.toByteArray();
    case ftUnknown:
        break;
    }
    return {};
}

// Keeps the order of the definitions, which the copy relies on when it reads and binds by
// position.
QStringList columnNames(const TFieldDefs& defs)
{
    QStringList names;
    for (int i = 0; i < defs.Count(); ++i) {
        names.append(checkedName(defs.Items(i).Name()));
    }
    return names;
}

} // namespace

// Keeps references, not copies: both definitions must outlive the record.
RebuildRecord::RebuildRecord(const TFieldDefs& oldFields, const TFieldDefs& newFields)
    : oldFields_(oldFields), newFields_(newFields)
{
}

QVariant RebuildRecord::oldValue(const QString& oldField) const
{
    const int i = oldFields_.IndexOf(oldField);
    if (i < 0) {
        DatabaseError(QStringLiteral("Field '%1' not found").arg(oldField));
    }
    return old_.at(i);
}

QVariant RebuildRecord::value(const QString& newField) const
{
    const int i = newFields_.IndexOf(newField);
    if (i < 0) {
        DatabaseError(QStringLiteral("Field '%1' not found").arg(newField));
    }
    return new_.at(i);
}

// The value is stored as given, without the conversion that mapped values went through, and is
// bound to the insert in that form.
void RebuildRecord::setValue(const QString& newField, const QVariant& v)
{
    const int i = newFields_.IndexOf(newField);
    if (i < 0) {
        DatabaseError(QStringLiteral("Field '%1' not found").arg(newField));
    }
    new_[i] = v;
}

// Clears the skip mark too; otherwise one skipped record would leave out all that follow.
void RebuildRecord::reset(qint64 number, QVector<QVariant> oldValues, QVector<QVariant> newValues)
{
    number_ = number;
    old_ = std::move(oldValues);
    new_ = std::move(newValues);
    skipped_ = false;
}

bool restructureTable(TDatabase& db, const QString& table, const TableRestructure& r)
{
    Connection& c = db.connection();
    Catalogue& cat = db.catalogue();
    const auto info = cat.table(table);
    const QString name = info->name;
    const TFieldDefs newFields = r.fields.value_or(info->fields);
    const TIndexDefs newIndexes = r.indexes.value_or(info->indexes);

    // Where each new field's value comes from: an old field index or -1.
    QHash<QString, QString> map;
    for (auto it = r.fieldMap.cbegin(); it != r.fieldMap.cend(); ++it) {
        if (info->fields.IndexOf(it.key()) < 0) {
            throw EDBEngineError(errc::FieldNotFound, QStringLiteral("Field '%1' not found\nTable: %2").arg(it.key(), name));
        }
        if (!it.value().isEmpty() && newFields.IndexOf(it.value()) < 0) {
            throw EDBEngineError(errc::FieldNotFound, QStringLiteral("Field '%1' is not in the new structure").arg(it.value()));
        }
        // Keys are lowered here and at the lookup below, which is what makes old names match
        // without regard to case.
        map.insert(it.key().toLower(), it.value());
    }
    for (int i = 0; i < newIndexes.Count(); ++i) {
        for (const QString& f : newIndexes.Items(i).FieldList()) {
            if (newFields.IndexOf(f) < 0) {
                throw EDBEngineError(errc::FieldNotFound, QStringLiteral("Index '%1' names field '%2', which the new structure lacks")
                                                              .arg(newIndexes.Items(i).Name(), f));
            }
        }
    }
    // For old fields (Id, Name, Age) and new fields (Name, Id, Note) without a map this becomes
    // {1, 0, -1}. When two old fields aim at one new field, the first in table order supplies it
    // and the other's values are not copied.
    QVector<int> source(newFields.Count(), -1);
    for (int o = 0; o < info->fields.Count(); ++o) {
        const QString oldName = info->fields.Items(o).Name();
        const auto m = map.constFind(oldName.toLower());
        const QString target = m != map.constEnd() ? *m : oldName;
        const int n = target.isEmpty() ? -1 : newFields.IndexOf(target);
        if (n >= 0 && source[n] < 0) {
            source[n] = o;
        }
    }

    // Nobody else may read half-restructured rows through a table object
    // or edit the old rows meanwhile; readers without one (queries) see the
    // old table until the commit.
    const auto exclusive = db.openTableLocks(name, true);
    c.releaseStreams();

    // Every exit before the commit, by return or exception, abandons the work done from here on.
    // The table locks were taken earlier, so they are released only after this savepoint has
    // ended.
    Savepoint sp(c);
    qint64 total = 0;
    {
        auto count = run(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(checkedName(name)));
        total = count.stmt->int64(0);
    }
    if (r.progress && !r.progress(0, total)) {
        return false;
    }
    // The engine's own prefix keeps the half-built table out of table lists.
    const QString building = QStringLiteral("kest_rebuild_") + name;
    cat.createTable(building, newFields, newIndexes);

    const QStringList oldCols = columnNames(info->fields);
    const QStringList newCols = columnNames(newFields);
    QStringList marks;
    for (int i = 0; i < newCols.size(); ++i) {
        marks.append(QStringLiteral("?"));
    }
    const QString insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(building, newCols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    // Columns are selected in field order so that column o is old field o; the row identity order
    // gives the record numbers their meaning.
    auto read = c.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(oldCols.join(QLatin1String(", ")), checkedName(name), c.behaviour().rowIdColumn));
    RebuildRecord record(info->fields, newFields);
    qint64 done = 0;
    while (read->step()) {
        QVector<QVariant> oldValues(info->fields.Count());
        for (int o = 0; o < oldValues.size(); ++o) {
            oldValues[o] = read->value(o, info->fields.Items(o).DataType());
        }
        QVector<QVariant> newValues(newFields.Count());
        for (int n = 0; n < newValues.size(); ++n) {
            // A new field without a source stays null unless the callback sets it.
            if (source[n] >= 0) {
                newValues[n] = converted(oldValues[source[n]], newFields.Items(n));
            }
        }
        record.reset(done + 1, std::move(oldValues), std::move(newValues));
        if (r.onRecord) {
            r.onRecord(record);
        }
        if (!record.skipped()) {
            auto ins = c.prepare(insertSql);
            for (int n = 0; n < newFields.Count(); ++n) {
                // Taken from the record, since newValues was moved into it and the callback may
                // have changed what it holds.
                ins->bind(n, record.newValues().at(n));
            }
            ins->step();
        }
        // Skipped records count as well, so done ends at total whatever was left out.
        ++done;
        if (r.progress && !r.progress(done, total)) {
            return false;
        }
    }
    // Ends the read before the drop: SQLite refuses to drop a table that a statement is still
    // reading.
    read.reset();

    // Autoincrement fields go on from the old table's last number, not from
    // the highest number left in the rows.
    QList<QPair<QString, qint64>> sequences;
    if (cat.tableExists(QStringLiteral("kest_sequences"))) {
        auto s = c.prepare(QStringLiteral("SELECT field_name, last_value FROM kest_sequences WHERE table_name = ?"));
        s->bind(0, name);
        while (s->step()) {
            const int o = info->fields.IndexOf(s->value(0, ftString).toString());
            for (int n = 0; o >= 0 && n < newFields.Count(); ++n) {
                // The number follows the field through a rename, and is left behind if the new
                // field no longer autoincrements. With a last number of 57 and 40 the highest left
                // in the rows, 57 is carried over.
                if (source[n] == o && newFields.Items(n).DataType() == ftAutoInc) {
                    sequences.append({newFields.Items(n).Name(), s->int64(1)});
                }
            }
        }
    }
    // The old table must go first to free its name for the new one.
    cat.dropTable(name);
    cat.renameTable(building, name);
    for (const auto& [field, last] : std::as_const(sequences)) {
        run(c, QStringLiteral("INSERT INTO kest_sequences (table_name, field_name, last_value) VALUES (?, ?, ?)"),
            {name, field, last});
    }
    c.noteTableChange(name);
    sp.commit();
    // Reached only once the commit has gone through; cursors on this connection re-read after a
    // write.
    c.noteWrite();
    return true;
}

} // namespace kest::db
