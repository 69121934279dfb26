/*
 * Turns the engine's SQL text into the server's form and takes CREATE TABLE statements apart, by
 * scanning and patterns rather than a full parser. The two public functions do not call each
 * other. parseCreateTable cuts the body at its outer commas with topLevelParts, then sorts the
 * parts into constraints and columns.
 */
#include "PgSql.h"

#include <QRegularExpression>

namespace kest::db::pg {

// Marks are numbered from left to right: a = ? AND b = '?' AND c = ? becomes a = $1 AND b = '?'
// AND c = $2, with a count of 2.
QString positional(const QString& sql, int* count)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    const int len = int(sql.size());
    for (int i = 0; i < len; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal or quoted name runs to its closing quote; a doubled
            // quote inside stays part of it.
            int j = i + 1;
            // In 'it''s' the inner pair is stepped over, so j stops at the last quote. With no
            // closing quote j reaches len and the rest is copied unchanged.
            while (j < len) {
                if (sql[j] == c) {
                    if (j + 1 < len && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < len && sql[i + 1] == QLatin1Char('-')) {
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            j = j < 0 ? len : j;
            out += sql.mid(i, j - i);
            // One short of the newline, because the loop's ++i then lands on it and copies it.
            i = j - 1;
        } else if (c == QLatin1Char('/') && i + 1 < len && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? len : j + 2;
            out += sql.mid(i, j - i);
            i = j - 1;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    if (count != nullptr) {
        *count = n;
    }
    return out;
}

namespace {

// Splits at commas that are not inside parentheses.
QStringList topLevelParts(const QString& body)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // In "a INTEGER, b NUMERIC(10,2)" the second comma is met at depth 1, so the result is
            // two parts, not three.
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(body.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    parts.append(body.mid(start).trimmed());
    return parts;
}

} // namespace

bool parseCreateTable(const QString& sql, CreateTable* out)
{
    // The greedy body runs to the last closing parenthesis, so those of sizes and constraints stay
    // inside it. A quoted or schema-qualified table name does not match, and out is then left
    // untouched.
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s*\\((.*)\\)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = head.match(sql);
    if (!m.hasMatch()) {
        return false;
    }
    out->ifNotExists = !m.captured(1).isEmpty();
    out->table = m.captured(2);
    out->body = m.captured(3);
    out->columns.clear();
    static const QRegularExpression column(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s+([A-Za-z_][A-Za-z0-9_ ]*?(?:\\([0-9 ,]*\\))?)(?:\\s|$)"));
    static const QRegularExpression constraint(QStringLiteral("^(PRIMARY|UNIQUE|CONSTRAINT|CHECK|FOREIGN|EXCLUDE)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QString& part : topLevelParts(out->body)) {
        if (constraint.match(part).hasMatch()) {
            continue;
        }
        const auto c = column.match(part);
        if (c.hasMatch()) {
            out->columns.append(ColumnDecl{c.captured(1), c.captured(2).trimmed()});
        }
    }
    return true;
}

} // namespace kest::db::pg
