/*
 * Loads many rows through one checked row source, whichever way the driver writes them. The
 * caller's row function is wrapped so that each row is checked and counted as it is pulled, first
 * by the driver's bulk copy and, if there is none, by a prepared INSERT. Rows, autoincrement
 * numbering and statistics belong to one Savepoint, committed only at the end.
 */
#include "BulkLoad.h"

#include "Catalogue.h"
#include "DBErrors.h"
#include "Database.h"
#include "Savepoint.h"

namespace kest::db {

qint64 bulkAppend(TDatabase& db, const QString& table, const QStringList& columns, const Connection::RowSource& next)
{
    auto info = db.catalogue().table(table);
    QStringList names;
    QList<int> textSizes;   // the size of each string column, 0 for others
    for (const QString& c : columns) {
        const TFieldDef& def = info->fields.Find(c);
        names.append(checkedName(def.Name()));
        // Only ftString columns get a limit; the 0 given to others, memos included, turns the
        // length check off.
        textSizes.append(def.DataType() == ftString ? def.Size() : 0);
    }
    Connection& c = db.connection();
    c.releaseStreams();
    Savepoint together(c);
    qint64 count = 0;
    const Connection::RowSource counted = [&](QVariantList& row) {
        row.clear();
        if (!next(row)) {
            return false;
        }
        // count rises only after a row passes, so a bad third row is met with count 2 and reported
        // as Row 3.
        if (row.size() != names.size()) {
            throw EDBEngineError(errc::EngineError, QStringLiteral("Row %1 has %2 values for %3 columns of %4")
                                                        .arg(count + 1).arg(row.size()).arg(names.size()).arg(info->name));
        }
        // Field objects check sizes on every other write; a file database
        // would keep an overlong text as it is.
        for (int i = 0; i < row.size(); ++i) {
            // With a size of 20, 20 characters pass and 21 are refused; an invalid QVariant, the
            // null value, is not measured.
            if (textSizes[i] > 0 && row[i].isValid() && row[i].toString().size() > textSizes[i]) {
                throw EDBEngineError(errc::ValueTooLong, QStringLiteral("Value too long for field '%1'.\nRow: %2")
                                                             .arg(names[i]).arg(count + 1));
            }
        }
        ++count;
        return true;
    };
    // A false answer has to come before any row is taken, because the INSERT loop goes on pulling
    // from the same source.
    if (!c.copyRows(info->name, names, counted)) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) {
            marks.append(QStringLiteral("?"));
        }
        auto insert = c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(info->name, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
        QVariantList row;
        while (counted(row)) {
            for (int i = 0; i < row.size(); ++i) {
                insert->bind(i, row[i]);
            }
            insert->step();
            insert->reset();
        }
    }
    db.catalogue().catchUpAutoInc(info->name);
    if (!c.behaviour().gatherStatistics.isEmpty()) {
        c.exec(c.behaviour().gatherStatistics.arg(info->name));
    }
    c.noteTableChange(info->name);
    together.commit();
    c.noteWrite();
    return count;
}

} // namespace kest::db
