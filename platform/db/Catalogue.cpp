/*
 * Keeps the engine's view of tables in step with the database underneath. Lookups go through
 * table(), which builds a TableInfo from the stored columns, the kest_indexes rows and the
 * database's own index list, and caches it until the schema version moves or a change calls
 * forget(). Structure changes pair the SQL on the real table or index with the matching
 * bookkeeping rows inside a Savepoint, so neither is kept without the other. kest_sequences holds
 * the last autoincrement number handed out, seeded from the table's contents on first use.
 */
#include "Catalogue.h"

#include "DBErrors.h"
#include "Savepoint.h"

namespace kest::db {

// The pointer leads into this TableInfo's own list, so the caller must keep the TableInfo alive
// while using it. Indexes added by addNativeIndexes never carry ixPrimary and so are not found
// here.
const TIndexDef* TableInfo::primary() const
{
    for (int i = 0; i < indexes.Count(); ++i) {
        if (indexes.Items(i).Options() & ixPrimary) {
            return &indexes.Items(i);
        }
    }
    return nullptr;
}

// Trims blanks first, so that " Log.DB " also loses its ending and gives "Log"; only one ending is
// taken off.
QString Catalogue::baseName(const QString& table)
{
    QString t = table.trimmed();
    if (t.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) {
        t.chop(3);
    }
    return t;
}

// Called by the methods that are about to write bookkeeping rows. Plain lookups do not call it,
// which is why other methods ask whether the bookkeeping tables exist before touching them.
void Catalogue::ensure()
{
    if (ensured_) {
        return;
    }
    const QString name = c_.behaviour().nameColumnType;
    c_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS kest_indexes (table_name %1 NOT NULL, "
        "index_name %1 NOT NULL, physical TEXT NOT NULL, fields TEXT NOT NULL, "
        "options INTEGER NOT NULL, position INTEGER NOT NULL, PRIMARY KEY (table_name, index_name))").arg(name));
    c_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS kest_sequences (table_name %1 NOT NULL, "
        "field_name %1 NOT NULL, last_value INTEGER NOT NULL, PRIMARY KEY (table_name, field_name))").arg(name));
    ensured_ = true;
}

bool Catalogue::tableExists(const QString& table)
{
    return !c_.storedTableName(baseName(table)).isEmpty();
}

std::shared_ptr<const TableInfo> Catalogue::table(const QString& tableName, Check check)
{
    const QString name = baseName(tableName);
    const qint64 schema = check == Check::Heard ? c_.heardSchemaVersion() : c_.schemaVersion();
    // A different version drops the whole cache, not just one table. Callers still holding a
    // TableInfo keep it through their shared pointer, but it describes the older structure.
    if (schema != cacheSchema_) {
        cache_.clear();
        cacheSchema_ = schema;
    }
    const QString key = name.toLower();
    if (auto it = cache_.constFind(key); it != cache_.constEnd()) {
        return *it;
    }
    auto info = std::make_shared<TableInfo>();
    // From here on the database's own spelling of the name is used; the bookkeeping rows are
    // matched by it, however the caller wrote the name.
    info->name = c_.storedTableName(name);
    if (info->name.isEmpty()) {
        throw EDBEngineError(errc::TableNotFound, QStringLiteral("Table does not exist.\nTable: %1").arg(name));
    }
    info->fields = c_.readColumns(info->name);
    if (tableExists(QStringLiteral("kest_indexes"))) {
        auto r = c_.prepare(QStringLiteral("SELECT index_name, fields, options, physical FROM kest_indexes WHERE table_name = ? ORDER BY position"));
        r->bind(0, info->name);
        while (r->step()) {
            const QString indexName = r->value(0, ftString).toString();
            const QString physical = r->value(3, ftString).toString();
            info->indexes.Add(indexName, r->value(1, ftString).toString(), TIndexOptions(int(r->int64(2))));
            info->physicalIndex.insert(indexName.toLower(), physical);
        }
        // The statement is let go before the checks below go back to the same connection.
        r.reset();
        // A recorded index that is gone stops the lookup before the cache is filled, so the next
        // call checks again instead of returning a structure with a missing index.
        for (auto it = info->physicalIndex.cbegin(); it != info->physicalIndex.cend(); ++it) {
            if (!c_.physicalIndexExists(it.value())) {
                throw EDBEngineError(errc::IndexOutOfDate,
                                     QStringLiteral("Index is out of date.\nTable: %1\nIndex: %2").arg(info->name, it.key()));
            }
        }
    }
    // Must follow the reading of kest_indexes: physicalIndex is what tells the engine's own
    // indexes apart from those made by SQL text.
    addNativeIndexes(*info);
    cache_.insert(key, info);
    return info;
}

void Catalogue::addNativeIndexes(TableInfo& info)
{
    // Indexes made by SQL text are not in the engine's table; the database's
    // own catalogue lists them. Those the engine made, or that an index of
    // the engine's list is named after, are there already. One that the
    // engine's index options cannot describe (some keys descending, others
    // not) is left out rather than listed with an order it does not have.
    const QStringList engineMade = info.physicalIndex.values();
    for (const NativeIndex& n : c_.nativeIndexes(info.name)) {
        // The last test finds mixed directions: for (ascending, descending) the first is false and
        // the list contains true, so the index is skipped; (descending, descending) contains no
        // false and stays. It needs at least one key column in each entry.
        if (engineMade.contains(n.name, Qt::CaseInsensitive) || info.indexes.IndexOf(n.name) >= 0
            || n.descending.contains(!n.descending.first())) {
            continue;
        }
        QStringList fields;
        bool anyText = false;
        // Starts true and is cleared by the first case-sensitive text column. anyText is kept
        // beside it because an index on numbers alone would otherwise end up marked
        // case-insensitive.
        bool textCaseInsensitive = true;
        for (int i = 0; i < n.columns.size(); ++i) {
            const int f = info.fields.IndexOf(n.columns[i]);
            if (f < 0) {
                break; // a column the engine keeps out of the fields (a driver's row identity)
            }
            const TFieldType type = info.fields.Items(f).DataType();
            if (type == ftString || type == ftMemo) {
                anyText = true;
                textCaseInsensitive = textCaseInsensitive && n.caseInsensitive[i];
            }
            fields.append(info.fields.Items(f).Name());
        }
        // The break above leaves fields short: an index on two columns of which only the first is
        // a known field gives 1 against 2, and the whole index is left out rather than listed with
        // a shortened key.
        if (fields.size() != n.columns.size()) {
            continue;
        }
        TIndexOptions options;
        if (n.unique) {
            options |= ixUnique;
        }
        if (n.descending.first()) {
            options |= ixDescending;
        }
        if (anyText && textCaseInsensitive) {
            options |= ixCaseInsensitive;
        }
        info.indexes.Add(n.name, fields.join(QLatin1Char(';')), options);
        info.physicalIndex.insert(n.name.toLower(), n.name);
    }
}

void Catalogue::createTable(const QString& tableName, const TFieldDefs& fields, const TIndexDefs& indexes)
{
    const QString name = checkedName(baseName(tableName));
    if (fields.Count() == 0) {
        throw EDBEngineError(errc::EngineError, QStringLiteral("Table %1 has no fields").arg(name));
    }
    if (tableExists(name)) {
        throw EDBEngineError(errc::TableExists, QStringLiteral("Table already exists.\nTable: %1").arg(name));
    }
    ensure();
    QStringList columns;
    for (int i = 0; i < fields.Count(); ++i) {
        const TFieldDef& f = fields.Items(i);
        QString col = checkedName(f.Name()) + QLatin1Char(' ') + c_.sqlType(f);
        if (f.Required()) {
            col += QLatin1String(" NOT NULL");
        }
        columns.append(col);
    }
    if (!c_.behaviour().rowIdDeclaration.isEmpty()) {
        columns.append(c_.behaviour().rowIdDeclaration);
    }
    Savepoint sp(c_);
    c_.prepareColumnTypes(fields);
    c_.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(QLatin1String(", "))));
    c_.tableNamed(name, fields);
    // addIndex reads the new table's structure through table(), so nothing cached earlier may
    // answer for it.
    forget();
    for (int i = 0; i < indexes.Count(); ++i) {
        addIndex(name, indexes.Items(i));
    }
    sp.commit();
    c_.noteWrite();
    forget();
}

void Catalogue::createIndex(const TableInfo& info, const TIndexDef& def, const QString& physical)
{
    const DriverBehaviour& b = c_.behaviour();
    const bool ci = def.Options() & ixCaseInsensitive;
    const bool desc = def.Options() & ixDescending;
    QStringList cols;
    for (const QString& f : def.FieldList()) {
        // Case only matters to text; the server refuses a collation on
        // numbers and dates, and the cursors compare those plainly too.
        // Nulls are placed as the cursors' ORDER BY places them, or the
        // database could not read the index in that order.
        const TFieldType type = info.fields.Find(f).DataType();
        const bool text = type == ftString || type == ftMemo;
        // The order of the parts is fixed by SQL: column, collation, direction, then the placing
        // of nulls.
        cols.append(checkedName(f) + (ci && text ? b.caseInsensitiveSuffix : QString())
                    + (desc ? QStringLiteral(" DESC") + b.descendingNulls : b.ascendingNulls));
    }
    const bool unique = def.Options() & (ixPrimary | ixUnique);
    // The cursors break ties by the row identity. A driver that declares the
    // identity itself keeps it out of its indexes unless asked: it ends a
    // non-unique key here so that one index serves the whole order (a
    // unique key needs no tie-break but among nulls).
    if (!unique && !b.rowIdDeclaration.isEmpty()) {
        cols.append(b.rowIdColumn + b.ascendingNulls);
    }
    c_.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(unique ? QStringLiteral("UNIQUE ") : QString(), physical, info.name, cols.join(QLatin1String(", "))));
}

// Everything that can be refused is checked before the Savepoint opens. The index goes into the
// database under a generated name, while the name the caller gave lives only in kest_indexes.
void Catalogue::addIndex(const QString& tableName, const TIndexDef& def)
{
    ensure();
    auto info = table(tableName);
    if (!def.Name().isEmpty()) {
        checkedName(def.Name());
    }
    if (def.FieldList().isEmpty()) {
        throw EDBEngineError(errc::EngineError, QStringLiteral("Index '%1' has no fields").arg(def.Name()));
    }
    // The result is dropped; the lookup is there to stop on a field the table does not have.
    for (const QString& f : def.FieldList()) {
        info->fields.Find(f);
    }
    if (info->indexes.IndexOf(def.Name()) >= 0 || ((def.Options() & ixPrimary) && info->primary() != nullptr)) {
        throw EDBEngineError(errc::IndexExists, QStringLiteral("Index already exists.\nIndex: %1").arg(def.Name()));
    }
    TIndexOptions options = def.Options();
    // A primary index is recorded as unique too, so code that reads the options back can test
    // ixUnique alone.
    if (options & ixPrimary) {
        options |= ixUnique;
    }
    qint64 number = 1;
    {
        // Physical names are "kx" and a number, and substr from 3 cuts off the prefix. The cast
        // makes the comparison numeric: with kx2 and kx12 the highest is 12 and the next is kx13,
        // where text order would pick kx2. With no rows the number is 1.
        auto r = run(c_, QStringLiteral("SELECT COALESCE(MAX(CAST(substr(physical, 3) AS INTEGER)), 0) + 1, COUNT(*) FROM kest_indexes"));
        number = r.stmt->int64(0);
    }
    qint64 position = 0;
    {
        auto r = run(c_, QStringLiteral("SELECT COUNT(*) FROM kest_indexes WHERE table_name = ?"), {info->name});
        // Counted before the insert, so a table's first index gets position 0; table() lists the
        // indexes in this order.
        position = r.stmt->int64(0);
    }
    const QString physical = QStringLiteral("kx%1").arg(number);
    // Index and row must arrive together. A row without its index makes table() throw
    // IndexOutOfDate, and an index without its row would be listed as one made by SQL text, under
    // its kx name.
    Savepoint sp(c_);
    createIndex(*info, TIndexDef(def.Name(), def.Fields(), options), physical);
    run(c_, QStringLiteral("INSERT INTO kest_indexes (table_name, index_name, physical, fields, options, position) VALUES (?, ?, ?, ?, ?, ?)"),
        {info->name, def.Name(), physical, def.FieldList().join(QLatin1Char(';')), int(options), position});
    sp.commit();
    c_.noteWrite();
    forget();
}

void Catalogue::dropIndex(const QString& tableName, const QString& indexName)
{
    auto info = table(tableName);
    // An unknown name gives an empty string here, which is the not-found case below. A known one
    // gives the name the database uses, such as kx4, and that is what DROP INDEX needs.
    const QString physical = info->physicalIndex.value(indexName.toLower());
    if (physical.isEmpty()) {
        throw EDBEngineError(errc::IndexNotFound, QStringLiteral("Index does not exist.\nIndex: %1").arg(indexName));
    }
    Savepoint sp(c_);
    c_.exec(QStringLiteral("DROP INDEX %1").arg(checkedName(physical)));
    run(c_, QStringLiteral("DELETE FROM kest_indexes WHERE table_name = ? AND index_name = ?"), {info->name, indexName});
    sp.commit();
    c_.noteWrite();
    forget();
}

void Catalogue::dropTable(const QString& tableName)
{
    auto info = table(tableName);
    Savepoint sp(c_);
    c_.exec(QStringLiteral("DROP TABLE %1").arg(checkedName(info->name)));
    // Dropping the table takes its indexes along, but not these rows. Left behind, they would
    // attach to a later table of the same name: its lookup would miss the old indexes, and its
    // numbering would go on from the old last value.
    if (tableExists(QStringLiteral("kest_indexes"))) {
        run(c_, QStringLiteral("DELETE FROM kest_indexes WHERE table_name = ?"), {info->name});
        run(c_, QStringLiteral("DELETE FROM kest_sequences WHERE table_name = ?"), {info->name});
    }
    sp.commit();
    c_.noteWrite();
    forget();
}

void Catalogue::renameTable(const QString& from, const QString& to)
{
    auto info = table(from);
    const QString target = checkedName(baseName(to));
    if (tableExists(target)) {
        throw EDBEngineError(errc::TableExists, QStringLiteral("Table already exists.\nTable: %1").arg(target));
    }
    Savepoint sp(c_);
    c_.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(checkedName(info->name), target));
    c_.tableNamed(target, TFieldDefs());
    // The indexes themselves need no renaming, since their kx names do not contain the table's
    // name; only the rows that tie them to the table move.
    if (tableExists(QStringLiteral("kest_indexes"))) {
        run(c_, QStringLiteral("UPDATE kest_indexes SET table_name = ? WHERE table_name = ?"), {target, info->name});
        run(c_, QStringLiteral("UPDATE kest_sequences SET table_name = ? WHERE table_name = ?"), {target, info->name});
    }
    sp.commit();
    c_.noteWrite();
    forget();
}

// createTable's own Savepoint nests in this one, so a failure while copying rows also undoes the
// new table. Sequence rows are not copied: the first nextAutoInc on the copy starts from the
// highest value it holds.
void Catalogue::copyTable(const QString& from, const QString& to)
{
    auto info = table(from);
    Savepoint sp(c_);
    createTable(to, info->fields, info->indexes);
    QStringList cols;
    for (int i = 0; i < info->fields.Count(); ++i) {
        cols.append(checkedName(info->fields.Items(i).Name()));
    }
    // One list serves both sides of the INSERT, so values land in their own columns whatever the
    // physical order. A row identity column kept out of the fields is not copied.
    const QString list = cols.join(QLatin1String(", "));
    c_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(checkedName(baseName(to)), list, checkedName(info->name)));
    sp.commit();
    c_.noteWrite();
}

// Only rows go, so the cached structure stays valid. The sequence row stays as well: if 40 was the
// last number given, the next is 41 even though the table is empty.
void Catalogue::emptyTable(const QString& tableName)
{
    auto info = table(tableName);
    c_.exec(QStringLiteral("DELETE FROM %1").arg(checkedName(info->name)));
    c_.noteWrite();
}

// Three steps: seed the sequence row if there is none, add one, read it back. A table whose
// highest value is 7 is seeded with 7 and the call returns 8; an empty table is seeded with 0 and
// returns 1. Later calls leave the seed alone through ON CONFLICT DO NOTHING. The WHERE true is
// for SQLite, whose parser could otherwise take ON for the start of a join condition.
qint64 Catalogue::nextAutoInc(const QString& tableName, const QString& field)
{
    ensure();
    auto info = table(tableName);
    const QString f = checkedName(field);
    // The first number continues after what the table already holds.
    run(c_, QStringLiteral("INSERT INTO kest_sequences (table_name, field_name, last_value) "
                           "SELECT ?, ?, COALESCE(MAX(%1), 0) FROM %2 WHERE true ON CONFLICT DO NOTHING")
                .arg(f, checkedName(info->name)),
        {info->name, f});
    run(c_, QStringLiteral("UPDATE kest_sequences SET last_value = last_value + 1 WHERE table_name = ? AND field_name = ?"),
        {info->name, f});
    auto r = run(c_, QStringLiteral("SELECT last_value FROM kest_sequences WHERE table_name = ? AND field_name = ?"), {info->name, f});
    return r.stmt->int64(0);
}

void Catalogue::catchUpAutoInc(const QString& tableName)
{
    auto info = table(tableName);
    if (!tableExists(QStringLiteral("kest_sequences"))) {
        return;   // the first nextAutoInc starts after the table's highest value anyway
    }
    for (int i = 0; i < info->fields.Count(); ++i) {
        if (info->fields.Items(i).DataType() != ftAutoInc) {
            continue;
        }
        const QString f = checkedName(info->fields.Items(i).Name());
        // Moves numbering forward, never back: with last_value 5 and a highest loaded value of 40
        // it becomes 40, and with 50 it stays. In an empty table MAX is null, the comparison is
        // not true and the row is left as it is. A field without a sequence row is not touched;
        // nextAutoInc seeds it later.
        run(c_, QStringLiteral("UPDATE kest_sequences SET last_value = (SELECT MAX(%1) FROM %2) "
                               "WHERE table_name = ? AND field_name = ? AND last_value < (SELECT MAX(%1) FROM %2)")
                    .arg(f, checkedName(info->name)),
            {info->name, f});
    }
}

} // namespace kest::db
