#include "KeyCondition.h"

namespace kest::db {

namespace {

QString col(const DriverBehaviour& b, const OrderColumn& c)
{
    return c.caseInsensitive ? c.name + b.caseInsensitiveSuffix : c.name;
}

// Rows that sort strictly after (after = true) or before the value in this column.
QString strictly(const DriverBehaviour& b, const OrderColumn& c, const QVariant& v, bool after, QVariantList& binds)
{
    const QString name = col(b, c);
    const bool null = !v.isValid();
    // In the column's own direction "after" is "greater" when ascending.
    const bool greater = after != c.descending;
    if (greater) {
        if (null) {
            return c.name + QLatin1String(" IS NOT NULL");
        }
        binds.append(v);
        return name + QLatin1String(" > ?");
    }
    if (null) {
        return QStringLiteral("FALSE");
    }
    binds.append(v);
    return QStringLiteral("(%1 < ? OR %2 IS NULL)").arg(name, c.name);
}

QString equal(const DriverBehaviour& b, const OrderColumn& c, const QVariant& v, QVariantList& binds)
{
    if (!v.isValid()) {
        return c.name + QLatin1String(" IS NULL");
    }
    binds.append(v);
    return col(b, c) + QLatin1String(" = ?");
}

QString chain(const DriverBehaviour& b, const QVector<OrderColumn>& cols, const QVariantList& key, int i, bool after,
              bool inclusive, QVariantList& binds)
{
    const QString s = strictly(b, cols[i], key[i], after, binds);
    if (i == key.size() - 1) {
        if (!inclusive) {
            return s;
        }
        const QString e = equal(b, cols[i], key[i], binds);
        return QStringLiteral("(%1 OR %2)").arg(s, e);
    }
    const QString e = equal(b, cols[i], key[i], binds);
    const QString rest = chain(b, cols, key, i + 1, after, inclusive, binds);
    return QStringLiteral("(%1 OR (%2 AND %3))").arg(s, e, rest);
}

} // namespace

QString keyCondition(const DriverBehaviour& b, const QVector<OrderColumn>& columns, const QVariantList& key,
                     KeyCompare cmp, QVariantList& binds)
{
    if (key.isEmpty()) {
        return QStringLiteral("TRUE");
    }
    if (cmp == KeyCompare::Equal) {
        QStringList parts;
        for (int i = 0; i < key.size(); ++i) {
            parts.append(equal(b, columns[i], key[i], binds));
        }
        return parts.join(QLatin1String(" AND "));
    }
    const bool after = cmp == KeyCompare::Greater || cmp == KeyCompare::GreaterEqual;
    const bool inclusive = cmp == KeyCompare::GreaterEqual || cmp == KeyCompare::LessEqual;
    bool simple = true;
    for (int i = 0; i < key.size() && simple; ++i) {
        simple = !columns[i].descending && key[i].isValid();
    }
    if (simple && after) {
        // All ascending and no null in the key: a row value, which the
        // database seeks in the index directly. Rows with nulls sort before
        // the key and compare as not greater, as they should.
        QStringList names;
        QStringList marks;
        // In a row value each column stands bare and the collation goes on
        // the value it is compared with: the comparison is the same, and
        // SQLite seeks a row value in the index only when its columns are
        // bare (a single column it seeks either way).
        const bool onValues = key.size() > 1;
        for (int i = 0; i < key.size(); ++i) {
            const bool caseless = columns[i].caseInsensitive;
            names.append(onValues ? columns[i].name : col(b, columns[i]));
            marks.append(onValues && caseless ? QStringLiteral("?") + b.caseInsensitiveSuffix : QStringLiteral("?"));
            binds.append(key[i]);
        }
        if (key.size() == 1) {
            return QStringLiteral("%1 %2 ?").arg(names[0], inclusive ? QStringLiteral(">=") : QStringLiteral(">"));
        }
        return QStringLiteral("(%1) %2 (%3)").arg(names.join(QLatin1String(", ")), inclusive ? QStringLiteral(">=") : QStringLiteral(">"),
                                                  marks.join(QLatin1String(", ")));
    }
    QString hint;
    if (!columns[0].descending && key[0].isValid() && after) {
        binds.append(key[0]);
        hint = col(b, columns[0]) + QLatin1String(" >= ? AND ");
    }
    return hint + chain(b, columns, key, 0, after, inclusive, binds);
}

QString orderBy(const DriverBehaviour& b, const QVector<OrderColumn>& columns, bool reverse)
{
    QStringList parts;
    for (const OrderColumn& c : columns) {
        const bool desc = c.descending != reverse;
        parts.append(col(b, c) + (desc ? QLatin1String(" DESC") + b.descendingNulls : b.ascendingNulls));
    }
    return QLatin1String("ORDER BY ") + parts.join(QLatin1String(", "));
}

} // namespace kest::db
