/*
 * Rewrites SQL written with Transact-SQL forms into statements PostgreSQL accepts, working on the
 * text alone and without a full parser. A cheap marker test sends most plain statements back
 * unchanged; the others pass through a fixed chain in which each step takes the whole text and
 * returns a new one: hints and @@ variables, then function calls, then TOP, then column types.
 * Passes that may meet a literal, quoted name or comment midway step over it with one shared
 * scanner, so data and remarks keep their wording. The only shared state is constant tables and
 * patterns. An @@ variable with no equivalent ends the translation with an exception.
 */
#include "PgDialect.h"

#include "platform/db/DBErrors.h"

#include <QHash>
#include <functional>
#include <QRegularExpression>

namespace kest::db::pg {

namespace {

using Re = QRegularExpression;

// End of the literal, quoted name or comment starting at i (one past it),
// or i when none starts there.
int skipQuoted(const QString& s, int i)
{
    const int len = int(s.size());
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < len) {
            if (s[j] == c) {
                if (j + 1 < len && s[j + 1] == c) {
                    // A doubled quote stands for one quote inside the text, so both are stepped
                    // over. In 'it''s', starting at 0, the pair at 3 and 4 moves j to 5, and the
                    // quote at 6 closes it: the result is 7.
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unclosed literal reaches to the end of the text, so nothing after its opening quote
        // is rewritten.
        return len;
    }
    if (c == QLatin1Char('-') && i + 1 < len && s[i + 1] == QLatin1Char('-')) {
        const int j = int(s.indexOf(QLatin1Char('\n'), i));
        // The line break itself is left to the code that follows, so the words on either side of
        // the comment stay parted.
        return j < 0 ? len : j;
    }
    if (c == QLatin1Char('/') && i + 1 < len && s[i + 1] == QLatin1Char('*')) {
        const int j = int(s.indexOf(QLatin1String("*/"), i + 2));
        return j < 0 ? len : j + 2;
    }
    return i;
}

// Applies fn to every stretch of plain SQL between literals and comments.
QString onCode(const QString& sql, const std::function<QString(const QString&)>& fn)
{
    QString out;
    int start = 0;
    int i = 0;
    const int len = int(sql.size());
    while (i < len) {
        const int end = skipQuoted(sql, i);
        // Returning i unchanged is how the scanner says "plain code here"; any other result lies
        // past i, so the loop always advances.
        if (end == i) {
            ++i;
            continue;
        }
        // fn sees each stretch by itself, possibly an empty one, so no pattern can match across a
        // literal or comment. The quoted part is copied as it stands.
        out += fn(sql.mid(start, i - start)) + sql.mid(i, end - i);
        start = i = end;
    }
    return out + fn(sql.mid(start));
}

// The arguments of the call whose "(" is at open, split at top-level
// commas, and the position after its ")"; false when it is not closed.
bool callArguments(const QString& s, int open, QStringList* args, int* after)
{
    // The scan starts on the opening bracket, which brings depth to 1. In "(a, f(b, c))" the comma
    // between b and c is met at depth 2 and splits nothing, giving "a" and "f(b, c)". An empty
    // "()" gives one empty argument, not none.
    int depth = 0;
    int argStart = open + 1;
    for (int i = open; i < s.size();) {
        const int end = skipQuoted(s, i);
        if (end != i) {
            i = end;
            continue;
        }
        const QChar c = s[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            args->append(s.mid(argStart, i - argStart).trimmed());
            *after = i + 1;
            return true;
        } else if (c == QLatin1Char(',') && depth == 1) {
            args->append(s.mid(argStart, i - argStart).trimmed());
            argStart = i + 1;
        }
        ++i;
    }
    return false;
}

// Rewrites every call of the function (outside literals) through fn.
QString rewriteCalls(const QString& sql, const Re& name, const std::function<QString(const QStringList&)>& fn)
{
    QString s = sql;
    int from = 0;
    for (;;) {
        int at = -1;
        QRegularExpressionMatch m;
        for (int i = from; i < s.size();) {
            const int end = skipQuoted(s, i);
            if (end != i) {
                i = end;
                continue;
            }
            m = name.match(s, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            // The character before must not belong to a word, or a name such as my_convert( would
            // be taken for the call.
            if (m.hasMatch() && (i == 0 || !(s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_')))) {
                at = i;
                break;
            }
            ++i;
        }
        if (at < 0) {
            return s;
        }
        QStringList args;
        int after = 0;
        // The pattern has to end with its "(", since the bracket is found as the last character
        // matched.
        const int open = int(m.capturedEnd()) - 1;
        if (!callArguments(s, open, &args, &after)) {
            // With no closing bracket the rest is left alone; calls already rewritten before it
            // stay rewritten.
            return s;
        }
        const QString replacement = fn(args);
        s = s.left(at) + replacement + s.mid(after);
        from = at + int(replacement.size());
    }
}

// The table builder's type names and the server's others, as the types the
// engine reads back as the same field kinds; anything else stays.
QString mappedType(const QString& type)
{
    static const QHash<QString, QString> types{
        {QStringLiteral("bit"), QStringLiteral("BOOLEAN")},
        {QStringLiteral("money"), QStringLiteral("kest_currency")},
        {QStringLiteral("smallmoney"), QStringLiteral("kest_currency")},
        {QStringLiteral("datetime"), QStringLiteral("TIMESTAMP(3)")},
        {QStringLiteral("smalldatetime"), QStringLiteral("TIMESTAMP(3)")},
        {QStringLiteral("image"), QStringLiteral("BYTEA")},
        {QStringLiteral("tinyint"), QStringLiteral("SMALLINT")},
        {QStringLiteral("int"), QStringLiteral("INTEGER")},
        {QStringLiteral("float"), QStringLiteral("DOUBLE PRECISION")},
        {QStringLiteral("ntext"), QStringLiteral("TEXT")},
    };
    // Sized character types lose their "n" and inner blanks: "nvarchar ( 40 )" becomes
    // "VARCHAR(40)".
    static const Re sized(QStringLiteral("^n?(varchar|char)\\s*(\\(\\s*\\d+\\s*\\))$"), Re::CaseInsensitiveOption);
    if (const auto m = sized.match(type.trimmed()); m.hasMatch()) {
        return m.captured(1).toUpper() + m.captured(2).remove(QLatin1Char(' '));
    }
    return types.value(type.trimmed().toLower(), type.trimmed());
}

QString serverVariable(const QString& name)
{
    // inet_server_addr() is null over a Unix-domain socket, hence the 'localhost' fallback.
    static const QHash<QString, QString> vars{
        {QStringLiteral("servername"), QStringLiteral("coalesce(host(inet_server_addr()), 'localhost')")},
        {QStringLiteral("version"), QStringLiteral("version()")},
        {QStringLiteral("max_connections"), QStringLiteral("current_setting('max_connections')::integer")},
        // The server counts no log-in attempts; the connections it serves now are the nearest fact.
        {QStringLiteral("connections"), QStringLiteral("(SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend')")},
        {QStringLiteral("spid"), QStringLiteral("pg_backend_pid()")},
        {QStringLiteral("rowcount"), QString()},
    };
    // A name that is not listed and one listed with an empty text both come out empty here, so
    // both are refused.
    const QString v = vars.value(name.toLower());
    if (v.isEmpty()) {
        throw EDBEngineError(errc::EngineError, QStringLiteral("The server variable @@%1 is not available on PostgreSQL").arg(name));
    }
    return v;
}

// Replacements that need no parsing, in plain SQL stretches only.
QString simpleForms(const QString& code)
{
    static const Re indexHint(QStringLiteral("\\s*\\(\\s*index\\s*=\\s*\\w+\\s*\\)"), Re::CaseInsensitiveOption);
    static const Re clustered(QStringLiteral("\\s+(NON)?CLUSTERED\\b"), Re::CaseInsensitiveOption);
    static const Re variable(QStringLiteral("@@(\\w+)"));
    QString s = code;
    s.replace(indexHint, QString());
    s.replace(clustered, QString());
    // Each replacement changes the length of the text, so the search runs anew from where the last
    // one was put. This ends because no replacement contains "@@".
    for (auto m = variable.match(s); m.hasMatch(); m = variable.match(s, m.capturedStart())) {
        s.replace(m.capturedStart(), m.capturedLength(), serverVariable(m.captured(1)));
    }
    return s;
}

// "SELECT TOP n ..." -> "SELECT ... LIMIT n" (one statement, top level).
QString topToLimit(const QString& sql)
{
    // Only a TOP at the very start counts. "SELECT DISTINCT TOP 5 name FROM t;" becomes "SELECT
    // DISTINCT name FROM t LIMIT 5".
    static const Re top(QStringLiteral("^(\\s*SELECT\\s+(?:DISTINCT\\s+)?)TOP\\s*\\(?\\s*(\\d+)\\s*\\)?\\s+"), Re::CaseInsensitiveOption);
    const auto m = top.match(sql);
    if (!m.hasMatch()) {
        return sql;
    }
    QString rest = sql.mid(m.capturedEnd()).trimmed();
    // The closing semicolon has to go, or LIMIT would land after the end of the statement.
    if (rest.endsWith(QLatin1Char(';'))) {
        rest.chop(1);
    }
    return m.captured(1) + rest + QStringLiteral(" LIMIT ") + m.captured(2);
}

// Column types and boolean defaults inside CREATE TABLE / ALTER TABLE ADD.
QString tableTypes(const QString& sql)
{
    static const Re ddl(QStringLiteral("^\\s*(CREATE\\s+TABLE|ALTER\\s+TABLE)\\b"), Re::CaseInsensitiveOption);
    if (!ddl.match(sql).hasMatch()) {
        return sql;
    }
    // A column line: name, type (with a size), then its rules.
    static const Re column(QStringLiteral("([(,]\\s*)([A-Za-z_]\\w*)\\s+(n?varchar\\s*\\(\\s*\\d+\\s*\\)|n?char\\s*\\(\\s*\\d+\\s*\\)|"
                                          "(?:bit|money|smallmoney|datetime|smalldatetime|image|tinyint|int|float|ntext)\\b)"
                                          "((?:\\s+(?:NOT\\s+)?NULL)?)(\\s+DEFAULT\\s+([01])\\b)?"),
                           Re::CaseInsensitiveOption);
    return onCode(sql, [](const QString& code) {
        QString out;
        int last = 0;
        for (auto it = column.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            const QString type = mappedType(m.captured(3));
            QString dflt = m.captured(5);
            // PostgreSQL takes no integer as the default of a boolean column: "(active bit NOT
            // NULL DEFAULT 1" becomes "(active BOOLEAN NOT NULL DEFAULT TRUE". Defaults of other
            // types are kept as written.
            if (type == QLatin1String("BOOLEAN") && !dflt.isEmpty()) {
                dflt = m.captured(6) == QLatin1String("1") ? QStringLiteral(" DEFAULT TRUE") : QStringLiteral(" DEFAULT FALSE");
            }
            out += code.mid(last, m.capturedStart() - last) + m.captured(1) + m.captured(2) + QLatin1Char(' ') + type + m.captured(4) + dflt;
            last = int(m.capturedEnd());
        }
        return out + code.mid(last);
    });
}

bool mayNeedTranslation(const QString& sql)
{
    // The test is loose on purpose: a marker inside a literal or a longer word merely costs the
    // passes. A missing marker means no translation at all, so a new rewrite needs its own word
    // here.
    static const Re markers(QStringLiteral("index|charindex|convert|\\btop\\b|@@|clustered|create\\s+table|alter\\s+table"),
                            Re::CaseInsensitiveOption);
    return markers.match(sql).hasMatch();
}

} // namespace

QString fromServerDialect(const QString& sql)
{
    if (!mayNeedTranslation(sql)) {
        return sql;
    }
    QString s = onCode(sql, simpleForms);
    static const Re charindex(QStringLiteral("CHARINDEX\\s*\\("), Re::CaseInsensitiveOption);
    if (s.contains(QLatin1String("charindex"), Qt::CaseInsensitive)) {
            // The arguments change places: CHARINDEX('a', name) becomes strpos(name, 'a'). With
            // fewer than two, the result is a call the server rejects.
            s = rewriteCalls(s, charindex, [](const QStringList& a) {
            // CHARINDEX(needle, haystack[, start]); the program never passes a start.
            return a.size() >= 2 ? QStringLiteral("strpos(%1, %2)").arg(a[1], a[0]) : QStringLiteral("strpos()");
        });
    }
    static const Re convert(QStringLiteral("CONVERT\\s*\\("), Re::CaseInsensitiveOption);
    if (s.contains(QLatin1String("convert"), Qt::CaseInsensitive)) {
        // The type comes first in CONVERT and last in CAST, and is mapped on the way:
        // CONVERT(datetime, x) becomes CAST(x AS TIMESTAMP(3)).
        s = rewriteCalls(s, convert, [](const QStringList& a) {
            return a.size() >= 2 ? QStringLiteral("CAST(%1 AS %2)").arg(a[1], mappedType(a[0])) : QStringLiteral("CAST()");
        });
    }
    // At most one of these last two steps changes anything, as one needs a leading SELECT and the
    // other a leading CREATE TABLE or ALTER TABLE.
    s = topToLimit(s);
    return tableTypes(s);
}

} // namespace kest::db::pg
