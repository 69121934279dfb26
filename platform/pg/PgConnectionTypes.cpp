// PgConnection: field types: the server type each field kind is stored as
// (with the domains for kinds the server has no type for), the field a
// stored type or a result column reads back as, and raw values converted.
#include "PgConnection.h"

#include "PgConnectionPrivate.h"
#include "PgStatement.h"
#include "PgTypes.h"
#include "platform/db/DBErrors.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace kest::db {

namespace {

// Domain names for the kinds the server has no type of its own for, and
// for sizes it would not keep: kest_word, kest_memo_240, ...
const QHash<QString, TFieldType>& domainKinds()
{
    static const QHash<QString, TFieldType> k{
        {QStringLiteral("word"), ftWord},       {QStringLiteral("autoinc"), ftAutoInc},
        {QStringLiteral("currency"), ftCurrency}, {QStringLiteral("memo"), ftMemo},
        {QStringLiteral("blob"), ftBlob},       {QStringLiteral("graphic"), ftGraphic},
        {QStringLiteral("bytes"), ftBytes},     {QStringLiteral("varbytes"), ftVarBytes},
    };
    return k;
}

QString domainBase(TFieldType t)
{
    switch (t) {
    case ftWord:
        return QStringLiteral("integer CHECK (VALUE BETWEEN 0 AND 65535)");
    case ftAutoInc:
        return QStringLiteral("integer");
    case ftCurrency:
        return QStringLiteral("numeric(19, 4)");
    case ftMemo:
        return QStringLiteral("text");
    default:
        return QStringLiteral("bytea");
    }
}

const QRegularExpression& domainName()
{
    // Anchored to the whole text: "$" alone also matches before a final line break.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("kest_([a-z]+)(?:_(\\d+))?")),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString PgConnection::sqlType(const TFieldDef& def) const
{
    const int size = def.Size();
    switch (def.DataType()) {
    case ftString:
        return QStringLiteral("VARCHAR(%1)").arg(size);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return QStringLiteral("INTEGER");
    case ftWord:
        return QStringLiteral("kest_word");
    case ftBoolean:
        return QStringLiteral("BOOLEAN");
    case ftFloat:
        return QStringLiteral("DOUBLE PRECISION");
    case ftCurrency:
        return QStringLiteral("kest_currency");
    case ftBCD:
        return QStringLiteral("NUMERIC(32, %1)").arg(size);
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME(3)");
    case ftDateTime:
        return QStringLiteral("TIMESTAMP(3)");
    case ftAutoInc:
        return QStringLiteral("kest_autoinc");
    case ftMemo:
        return size == 0 ? QStringLiteral("TEXT") : QStringLiteral("kest_memo_%1").arg(size);
    case ftBlob:
        return size == 0 ? QStringLiteral("BYTEA") : QStringLiteral("kest_blob_%1").arg(size);
    case ftGraphic:
        return QStringLiteral("kest_graphic_%1").arg(size);
    case ftBytes:
        return QStringLiteral("kest_bytes_%1").arg(size);
    case ftVarBytes:
        return QStringLiteral("kest_varbytes_%1").arg(size);
    case ftUnknown:
        break;
    }
    throw EDBEngineError(errc::EngineError, QStringLiteral("Field '%1' has no storable type").arg(def.Name()));
}

TFieldDef PgConnection::fromCatalogue(const QString& name, const QString& typeName, int typmod, bool notNull)
{
    const QString t = typeName.toLower();
    if (const auto m = domainName().match(t); m.hasMatch() && domainKinds().contains(m.captured(1))) {
        return TFieldDef(name, domainKinds().value(m.captured(1)), m.captured(2).toInt(), notNull);
    }
    static const QHash<QString, TFieldType> natives{
        {QStringLiteral("varchar"), ftString},  {QStringLiteral("bpchar"), ftString},
        {QStringLiteral("int2"), ftSmallint},   {QStringLiteral("int4"), ftInteger},
        {QStringLiteral("int8"), ftInteger},    {QStringLiteral("bool"), ftBoolean},
        {QStringLiteral("float4"), ftFloat},    {QStringLiteral("float8"), ftFloat},
        {QStringLiteral("numeric"), ftBCD},     {QStringLiteral("date"), ftDate},
        {QStringLiteral("time"), ftTime},       {QStringLiteral("timestamp"), ftDateTime},
        {QStringLiteral("text"), ftMemo},       {QStringLiteral("bytea"), ftBlob},
    };
    const TFieldType type = natives.value(t, ftUnknown);
    int size = 0;
    if (type == ftString && typmod >= 4) {
        size = typmod - 4;
    } else if (type == ftBCD && typmod >= 4) {
        size = (typmod - 4) & 0xffff;
    }
    return TFieldDef(name, type, size, notNull);
}

void PgConnection::prepareColumnTypes(const TFieldDefs& fields)
{
    QStringList types;
    for (int i = 0; i < fields.Count(); ++i) {
        types.append(sqlType(fields.Items(i)));
    }
    ensureDomains(types);
}

void PgConnection::ensureDomains(const QStringList& typeNames)
{
    for (const QString& t : typeNames) {
        const auto m = domainName().match(t);
        if (!m.hasMatch() || !domainKinds().contains(m.captured(1).toLower())) {
            continue;
        }
        const QString name = t.toLower();
        auto r = run(*this, QStringLiteral("SELECT 1 FROM pg_type WHERE typname = ? AND typnamespace = current_schema()::regnamespace"), {name});
        if (r.row) {
            continue;
        }
        r.stmt.reset();
        // Two clients may make the same domain at once: the loser's
        // duplicate is harmless.
        runDdl(QStringLiteral("DO $$ BEGIN CREATE DOMAIN %1 AS %2; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
                   .arg(name, domainBase(domainKinds().value(m.captured(1).toLower()))));
    }
}

const TFieldDef& PgConnection::tableColumn(unsigned int tableOid, int column, bool revalidate)
{
    static const TFieldDef none;
    if (tableOid == 0 || column <= 0) {
        return none;
    }
    if (revalidate) {
        // The result is in hand: every structure change another program of
        // the system committed before this statement began was announced
        // ahead of it, so what has been heard tells whether the columns
        // known still hold, with no trip of its own. A change made with
        // another tool announces nothing; the catalogue is read again after
        // a while for it, as for a table's structure, and inside a
        // transaction (which holds the notices back) every time.
        const qint64 schema = heardSchemaVersion();
        if (schema != columnsSchema_) {
            columns_.clear();
            columnsSchema_ = schema;
        }
    }
    const quint64 key = (quint64(tableOid) << 16) | quint64(column);
    if (auto it = columns_.constFind(key); it != columns_.constEnd()) {
        return *it;
    }
    auto r = run(*this, QStringLiteral(
        "SELECT a.attname, coalesce(col_description(a.attrelid, a.attnum), ''), t.typname, a.atttypmod "
        "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = ? AND a.attnum = ?"),
        {qlonglong(tableOid), column});
    TFieldDef def;
    if (r.row && r.stmt->value(0, ftString).toString() != QLatin1String(pg::kRowId)) {
        const QString stored = r.stmt->value(0, ftString).toString();
        const QString declared = r.stmt->value(1, ftString).toString();
        def = fromCatalogue(declared.compare(stored, Qt::CaseInsensitive) == 0 ? declared : stored,
                            r.stmt->value(2, ftString).toString(), int(r.stmt->int64(3)), false);
    }
    return *columns_.insert(key, def);
}

unsigned int PgConnection::baseType(unsigned int oid)
{
    // Built-in types have small oids; anything else may be one of our domains.
    if (oid < 10000) {
        return oid;
    }
    if (auto it = baseTypes_.constFind(oid); it != baseTypes_.constEnd()) {
        return *it;
    }
    auto r = run(*this, QStringLiteral("SELECT CASE WHEN typbasetype = 0 THEN oid ELSE typbasetype END FROM pg_type WHERE oid = ?"),
                 {qlonglong(oid)});
    const unsigned int base = r.row ? unsigned(r.stmt->int64(0)) : oid;
    baseTypes_.insert(oid, base);
    return base;
}

TFieldDef PgConnection::resultField(const Statement& s, int column, const QVariantList& rawValues)
{
    const auto& ps = static_cast<const PgStatement&>(s);
    const QString name = ps.columnName(column);
    const TFieldDef declared = ps.declaredField(column);
    if (declared.DataType() != ftUnknown) {
        return TFieldDef(name, declared.DataType(), declared.Size());
    }
    // An expression: the server knows its type; only its width is guessed.
    switch (ps.columnType(column)) {
    case pgtype::Int2:
        return TFieldDef(name, ftSmallint);
    case pgtype::Int4:
        return TFieldDef(name, ftInteger);
    case pgtype::Int8:
        for (const QVariant& v : rawValues) {
            if (v.isValid() && (v.toLongLong() > INT_MAX || v.toLongLong() < INT_MIN)) {
                return TFieldDef(name, ftFloat);
            }
        }
        return TFieldDef(name, ftInteger);
    case pgtype::Float4:
    case pgtype::Float8:
    case pgtype::Numeric:
        return TFieldDef(name, ftFloat);
    case pgtype::Bool:
        return TFieldDef(name, ftBoolean);
    case pgtype::Date:
        return TFieldDef(name, ftDate);
    case pgtype::Time:
        return TFieldDef(name, ftTime);
    case pgtype::Timestamp:
        return TFieldDef(name, ftDateTime);
    case pgtype::Bytea:
        return TFieldDef(name, ftBlob);
    default:
        break;
    }
    int longest = 1;
    for (const QVariant& v : rawValues) {
        longest = std::max(longest, int(v.toString().size()));
    }
    return longest > 255 ? TFieldDef(name, ftMemo) : TFieldDef(name, ftString, std::max(longest, 20));
}

QVariant PgConnection::fromRaw(const QVariant& raw, TFieldType type) const
{
    if (!raw.isValid()) {
        return raw;
    }
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QVariant(raw.toInt());
    case ftBoolean:
        return QVariant(raw.toBool());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QVariant(raw.toDouble());
    case ftString:
    case ftMemo:
        return QVariant(raw.toString());
    default:
        return raw;
    }
}

} // namespace kest::db
