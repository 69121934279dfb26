// PgConnection: tables and indexes as the catalogue has them: their
// declared names, columns and indexes, tables made by SQL text, and the
// row identity's index on older tables.
#include "PgConnection.h"

#include "PgConnectionPrivate.h"
#include "platform/db/DBErrors.h"

#include <QRegularExpression>
#include <algorithm>

namespace kest::db {

namespace {

QString quoted(const QString& text)
{
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

QString PgConnection::currentSchema()
{
    if (schema_.isEmpty()) {
        auto r = run(*this, QStringLiteral("SELECT current_schema()"));
        schema_ = r.row ? r.stmt->value(0, ftString).toString() : QString();
    }
    return schema_;
}

bool PgConnection::madeByText(const QString& sql, pg::CreateTable* create)
{
    // The catalogue declares the row identity itself; the engine's own
    // bookkeeping tables need none.
    if (!pg::parseCreateTable(sql, create) || create->table.startsWith(QLatin1String("kest_"), Qt::CaseInsensitive)) {
        return false;
    }
    return std::none_of(create->columns.cbegin(), create->columns.cend(), [](const pg::ColumnDecl& c) {
        return c.name.compare(QLatin1String(pg::kRowId), Qt::CaseInsensitive) == 0;
    });
}

QString PgConnection::createFromText(const pg::CreateTable& create)
{
    // A table made by SQL text (the upload's table builder) rather than
    // through the catalogue gets what the catalogue would give it, so that
    // table objects can open it: the row identity, and its names' declared
    // spelling. One statement, so one transaction: no table without them.
    QStringList types;
    for (const pg::ColumnDecl& c : create.columns) {
        types.append(c.type);
    }
    ensureDomains(types);
    QStringList ddl{QStringLiteral("CREATE TABLE %1%2 (%3, %4)")
                        .arg(create.ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), create.table, create.body,
                             behaviour().rowIdDeclaration),
                    QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(create.table, quoted(create.table))};
    for (const pg::ColumnDecl& c : create.columns) {
        ddl.append(QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(create.table, c.name, quoted(c.name)));
    }
    // A block is one statement, so it also runs as a prepared one; its tag
    // cannot occur in names, and a literal holding it would end the block
    // early and fail, never run as code.
    return QStringLiteral("DO $kest$ BEGIN %1; END $kest$").arg(ddl.join(QLatin1String("; ")));
}

void PgConnection::tableNamed(const QString& table, const TFieldDefs& fields)
{
    // Unquoted names are folded to lower case by the server; the declared
    // spelling lives on as the comment of table and column. One text, so
    // one statement: no table without its names.
    QStringList ddl{QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(checkedName(table), quoted(table))};
    for (int i = 0; i < fields.Count(); ++i) {
        const QString column = checkedName(fields.Items(i).Name());
        ddl.append(QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(table, column, quoted(column)));
    }
    runDdl(ddl.join(QLatin1String("; ")));
}

TFieldDefs PgConnection::readColumns(const QString& table)
{
    TFieldDefs defs;
    auto r = prepare(QStringLiteral(
        "SELECT a.attname, coalesce(col_description(a.attrelid, a.attnum), ''), t.typname, a.atttypmod, a.attnotnull, "
        "a.atthasdef FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> ? ORDER BY a.attnum"));
    r->bind(0, table.toLower());
    r->bind(1, QString::fromLatin1(pg::kRowId));
    while (r->step()) {
        const QString stored = r->value(0, ftString).toString();
        const QString declared = r->value(1, ftString).toString();
        const QString name = declared.compare(stored, Qt::CaseInsensitive) == 0 ? declared : stored;
        const bool notNull = r->value(4, ftBoolean).toBool();
        // A NOT NULL column with a default (the upload's Smallint and
        // Boolean columns) is filled by the server: a new row need not set it.
        const bool serverDefault = notNull && r->value(5, ftBoolean).toBool();
        const TFieldDef d = fromCatalogue(name, r->value(2, ftString).toString(), int(r->int64(3)), notNull && !serverDefault);
        defs.Add(d.Name(), d.DataType(), d.Size(), d.Required()).SetServerDefault(serverDefault);
    }
    return defs;
}

QStringList PgConnection::tableNames()
{
    QStringList names;
    auto r = prepare(QStringLiteral(
        "SELECT relname, coalesce(obj_description(oid, 'pg_class'), '') FROM pg_class "
        "WHERE relkind IN ('r', 'p') AND relnamespace = current_schema()::regnamespace AND relname NOT LIKE 'kest!_%' ESCAPE '!' "
        "ORDER BY relname"));
    while (r->step()) {
        const QString stored = r->value(0, ftString).toString();
        const QString declared = r->value(1, ftString).toString();
        names.append(declared.compare(stored, Qt::CaseInsensitive) == 0 ? declared : stored);
    }
    return names;
}

QString PgConnection::storedTableName(const QString& table)
{
    auto r = run(*this, QStringLiteral("SELECT relname, coalesce(obj_description(oid, 'pg_class'), '') FROM pg_class "
                                       "WHERE relkind IN ('r', 'p') AND relname = ? AND relnamespace = current_schema()::regnamespace"),
                 {table.toLower()});
    if (!r.row) {
        return QString();
    }
    const QString stored = r.stmt->value(0, ftString).toString();
    const QString declared = r.stmt->value(1, ftString).toString();
    return declared.compare(stored, Qt::CaseInsensitive) == 0 ? declared : stored;
}

bool PgConnection::physicalIndexExists(const QString& name)
{
    return run(*this, QStringLiteral("SELECT 1 FROM pg_class WHERE relkind = 'i' AND relname = ? AND relnamespace = current_schema()::regnamespace"),
               {name.toLower()})
        .row;
}

QList<NativeIndex> PgConnection::nativeIndexes(const QString& table)
{
    // Partial and expression indexes, and those behind a constraint, are
    // left out. The key arrays of pg_index count from 0.
    auto r = run(*this, QStringLiteral(
        "SELECT ic.relname, ix.indisunique, a.attname, (ix.indoption[k.n] & 1) <> 0, coalesce(co.collname, '') "
        "FROM pg_index ix JOIN pg_class ic ON ic.oid = ix.indexrelid JOIN pg_class t ON t.oid = ix.indrelid "
        "CROSS JOIN LATERAL generate_series(0, ix.indnkeyatts - 1) AS k(n) "
        "LEFT JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ix.indkey[k.n] "
        "LEFT JOIN pg_collation co ON co.oid = ix.indcollation[k.n] "
        "WHERE t.relname = ? AND t.relnamespace = current_schema()::regnamespace "
        "AND ix.indpred IS NULL AND ix.indexprs IS NULL "
        "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = ix.indexrelid) "
        "ORDER BY ic.relname, k.n"),
        {table.toLower()});
    QList<NativeIndex> out;
    bool rowIdIndexed = false;
    for (bool row = r.row; row; row = r.stmt->step()) {
        const QString name = r.stmt->value(0, ftString).toString();
        if (out.isEmpty() || out.last().name != name) {
            out.append(NativeIndex{name, r.stmt->value(1, ftBoolean).toBool(), {}, {}, {}});
        }
        NativeIndex& index = out.last();
        index.columns.append(r.stmt->value(2, ftString).toString());
        index.descending.append(r.stmt->value(3, ftBoolean).toBool());
        index.caseInsensitive.append(r.stmt->value(4, ftString).toString() == QLatin1String("nocase"));
    }
    r.stmt.reset();
    // The row identity ends the engine's non-unique keys (the cursors'
    // tie-break): the key is the columns before it. An index of the row
    // identity alone is the driver's own.
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        NativeIndex& index = out[i];
        if (index.columns.last() == QLatin1String(pg::kRowId)) {
            index.columns.removeLast();
            index.descending.removeLast();
            index.caseInsensitive.removeLast();
        }
        if (index.columns.isEmpty()) {
            rowIdIndexed = true;
            out.removeAt(i);
        }
    }
    if (!rowIdIndexed) {
        indexRowId(table);
    }
    return out;
}

void PgConnection::indexRowId(const QString& table)
{
    // Tables made before the row identity was declared unique have no index
    // on it, and every read or write of one row by its identity would scan
    // the table. The index is made when the table is first opened outside a
    // transaction; it is skipped when another program is writing the table
    // just then (the next open tries again), or when it has no identity.
    if (inTransaction()) {
        return;
    }
    auto r = run(*this, QStringLiteral("SELECT 1 FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid "
                                       "WHERE t.relname = ? AND t.relnamespace = current_schema()::regnamespace "
                                       "AND a.attname = ? AND NOT a.attisdropped "
                                       "AND NOT EXISTS (SELECT 1 FROM pg_index ix WHERE ix.indrelid = t.oid AND ix.indkey[0] = a.attnum)"),
                 {table.toLower(), QString::fromLatin1(pg::kRowId)});
    if (!r.row) {
        return;
    }
    r.stmt.reset();
    const QString name = checkedName(table).toLower();
    runDdl(QStringLiteral("DO $$ BEGIN PERFORM set_config('lock_timeout', '2000', true); "
                          "CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3); "
                          "EXCEPTION WHEN lock_not_available OR duplicate_table OR unique_violation THEN NULL; END $$")
               .arg(QStringLiteral("%1_%2").arg(name.left(40), QLatin1String(pg::kRowId)), name,
                    QLatin1String(pg::kRowId)));
}

QStringList PgConnection::keyViolationColumns(const QString& nativeMessage) const
{
    // "Key (a, b COLLATE nocase)=(1, x) already exists."
    static const QRegularExpression re(QStringLiteral("Key \\(([^)]*)\\)="));
    QStringList columns;
    const auto m = re.match(nativeMessage);
    if (!m.hasMatch()) {
        return columns;
    }
    for (const QString& part : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        columns.append(part.trimmed().section(QLatin1Char(' '), 0, 0));
    }
    return columns;
}

} // namespace kest::db
