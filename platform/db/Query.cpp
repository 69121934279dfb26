#include "Query.h"

#include "DBErrors.h"
#include "Database.h"
#include "Driver.h"
#include "MemoryCursor.h"
#include "Savepoint.h"
#include "Session.h"
#include "StreamCursor.h"

#include <QRegularExpression>

using namespace kest::db;

namespace {

// The table an INSERT, UPDATE or DELETE writes to; empty for any other
// statement (a query, a structure change, transaction control).
QString writtenTable(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO|REPLACE\\s+INTO|UPDATE(?:\\s+OR\\s+\\w+)?|DELETE\\s+FROM)"
                       "\\s+([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).captured(1);
}

} // namespace

TQuery::TQuery() = default;

TQuery::~TQuery()
{
    try {
        Close();
    } catch (...) {
        // Nothing to report while going away.
    }
}

void TQuery::SetDatabaseName(const QString& name)
{
    if (Active()) {
        DatabaseError(QStringLiteral("Cannot change the database of an open query"));
    }
    databaseName_ = name;
}

void TQuery::SetForwardOnly(bool Value)
{
    if (Active()) {
        DatabaseError(QStringLiteral("Cannot change how an open query reads its rows"));
    }
    forwardOnly_ = Value;
}

void TQuery::SetSQL(const QString& text)
{
    Close();
    sql_ = text.split(QLatin1Char('\n'));
}

void TQuery::parseIfChanged()
{
    // A list compares as equal at once while it still shares its copy's data.
    if (parsed_ && sql_ == parsedFor_) {
        return;
    }
    QStringList names;
    parsedSql_ = parse(&names);
    params_.setNames(names);
    parsedNames_ = std::move(names);
    parsedFor_ = sql_;
    parsed_ = true;
}

TParams& TQuery::Params()
{
    parseIfChanged();
    return params_;
}

QString TQuery::parse(QStringList* names) const
{
    const QString text = sql_.join(QLatin1Char('\n'));
    QString out;
    out.reserve(text.size());
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (!quote.isNull()) {
            out += ch;
            if (ch == quote) {
                quote = QChar();
            }
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            out += ch;
            continue;
        }
        const bool starts = ch == QLatin1Char(':') && i + 1 < text.size()
            && (text[i + 1].isLetter() || text[i + 1] == QLatin1Char('_'))
            && (i == 0 || text[i - 1] != QLatin1Char(':'));
        if (!starts) {
            out += ch;
            continue;
        }
        int j = i + 1;
        while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_'))) {
            ++j;
        }
        if (names != nullptr) {
            names->append(text.mid(i + 1, j - i - 1));
        }
        out += QLatin1Char('?');
        i = j - 1;
    }
    return out;
}

void TQuery::InternalOpen()
{
    db_ = Session().OpenDatabase(databaseName_);
    Connection& c = db_->connection();
    parseIfChanged();
    const QString sql = parsedSql_;
    const QStringList names = parsedNames_;
    // A cursor left streaming on this connection keeps the snapshot it
    // started with; the query must see what other programs have committed
    // since (inside a transaction the snapshot is the transaction's anyway).
    c.releaseStreams();
    auto s = c.prepare(sql);
    for (int i = 0; i < names.size(); ++i) {
        // The parameters are listed in the order the text first names them:
        // a name met once is found at its own place without a search.
        TParam& p = i < params_.Count() && params_.Items(i).Name().compare(names[i], Qt::CaseInsensitive) == 0
            ? params_.Items(i)
            : params_.ParamByName(names[i]);
        s->bind(i, p.Value());
    }
    const int columns = s->columnCount();
    if (forwardOnly_) {
        openStream(c, std::move(s), columns);
        return;
    }
    // Raw values first: a column that is an expression gets its type from
    // what it holds.
    std::vector<QVector<QVariant>> rows;
    while (s->step()) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i) {
            row[i] = s->value(i, ftUnknown);
        }
        rows.push_back(std::move(row));
    }
    fieldDefs_.Clear();
    for (int i = 0; i < columns; ++i) {
        QVariantList raw;
        for (const auto& r : rows) {
            raw.append(r[i]);
        }
        const TFieldDef d = c.resultField(*s, i, raw);
        QString name = d.Name();
        for (int n = 1; fieldDefs_.IndexOf(name) >= 0; ++n) {
            name = d.Name() + QLatin1Char('_') + QString::number(n);
        }
        fieldDefs_.Add(name, d.DataType(), d.Size(), false);
    }
    s.reset();
    // Stored forms (dates kept as text and the like) become the field's values.
    for (auto& r : rows) {
        for (int i = 0; i < columns; ++i) {
            r[i] = c.fromRaw(r[i], fieldDefs_.Items(i).DataType());
        }
    }
    db_->attach(this, QString(), false);
    setCursor(std::make_unique<MemoryCursor>(std::move(rows)));
}

void TQuery::openStream(kest::db::Connection& c, std::shared_ptr<kest::db::Statement> s, int columns)
{
    const bool hasRow = s->step();
    fieldDefs_.Clear();
    std::vector<TFieldType> types;
    for (int i = 0; i < columns; ++i) {
        const QVariantList raw = hasRow ? QVariantList{s->value(i, ftUnknown)} : QVariantList();
        const TFieldDef d = c.resultField(*s, i, raw);
        QString name = d.Name();
        for (int n = 1; fieldDefs_.IndexOf(name) >= 0; ++n) {
            name = d.Name() + QLatin1Char('_') + QString::number(n);
        }
        fieldDefs_.Add(name, d.DataType(), d.Size(), false);
        types.push_back(d.DataType());
    }
    db_->attach(this, QString(), false);
    setCursor(std::make_unique<StreamCursor>(c, std::move(s), std::move(types), hasRow));
}

void TQuery::InternalClose()
{
    if (db_ != nullptr) {
        db_->detach(this);
    }
    db_ = nullptr;
}

void TQuery::ExecSQL()
{
    Close();
    TDatabase* db = Session().OpenDatabase(databaseName_);
    Connection& c = db->connection();
    parseIfChanged();
    const QString sql = parsedSql_;
    const QStringList names = parsedNames_;
    // A write and its table's change count go in together, so that other
    // programs' watchers hear of it exactly when it commits.
    const QString target = writtenTable(sql);
    std::unique_ptr<Savepoint> together;
    if (!target.isEmpty()) {
        c.releaseStreams();
        together = std::make_unique<Savepoint>(c);
    }
    auto s = c.prepare(sql);
    for (int i = 0; i < names.size(); ++i) {
        s->bind(i, params_.ParamByName(names[i]).Value());
    }
    while (s->step()) {
    }
    s.reset();
    rowsAffected_ = c.changes();
    if (together) {
        if (rowsAffected_ > 0) {
            c.noteTableChange(target);
        }
        together->commit();
    }
    c.noteWrite();
}
