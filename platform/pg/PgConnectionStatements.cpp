// PgConnection: executing statements (each guarded by a savepoint inside
// a transaction), and the statement texts kept prepared on the server.
#include "PgConnection.h"

#include "PgConnectionPrivate.h"
#include "PgDialect.h"
#include "PgSql.h"
#include "PgStatement.h"
#include "platform/db/DBErrors.h"

#include <algorithm>
#include <cstdlib>
#include <libpq-fe.h>
#include <utility>
#include <vector>

namespace kest::db {

namespace {

// BEGIN, START, COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE or PREPARE
// TRANSACTION first. Asked of every statement exec runs (the engine's
// savepoints among them), so without a pattern.
bool isTransactionControl(QStringView sql)
{
    qsizetype at = 0;
    const QStringView word = pg::wordAt(sql, at);
    for (const QLatin1String command : {QLatin1String("BEGIN"), QLatin1String("START"), QLatin1String("COMMIT"), QLatin1String("END"),
                                        QLatin1String("ROLLBACK"), QLatin1String("SAVEPOINT"), QLatin1String("RELEASE")}) {
        if (word.size() == command.size() && word.compare(command, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    if (word.compare(QLatin1String("PREPARE"), Qt::CaseInsensitive) != 0 || at == sql.size() || !sql[at].isSpace()) {
        return false;
    }
    return pg::wordAt(sql, at).compare(QLatin1String("TRANSACTION"), Qt::CaseInsensitive) == 0;
}

// The statement's first word in capitals.
QByteArray firstWord(const QByteArray& sql)
{
    qsizetype i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n' || sql[i] == '\r' || sql[i] == '(')) {
        ++i;
    }
    qsizetype j = i;
    while (j < sql.size() && ((sql[j] >= 'A' && sql[j] <= 'Z') || (sql[j] >= 'a' && sql[j] <= 'z'))) {
        ++j;
    }
    return sql.mid(i, j - i).toUpper();
}

bool readsOrWritesRows(const QByteArray& word)
{
    return word == "SELECT" || word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "WITH";
}

bool changesStructure(const QByteArray& word)
{
    return word == "CREATE" || word == "ALTER" || word == "DROP" || word == "DO" || word == "COMMENT" || word == "TRUNCATE";
}

// True when sql inserts into the table (named as the engine writes it).
bool insertsInto(const QByteArray& sql, const QString& table)
{
    const QByteArrayView insert("INSERT INTO ");
    const QByteArray name = table.toUtf8();
    const qsizetype end = insert.size() + name.size();
    return sql.size() > end && sql.at(end) == ' ' && qstrnicmp(sql.constData(), insert.data(), insert.size()) == 0
        && qstrnicmp(sql.constData() + insert.size(), name.constData(), name.size()) == 0;
}

// The insert (with its RETURNING) and its table's count (key: the table
// in lower case) in one statement that gives back what the insert does;
// the count moves only when the row went in.
QByteArray withCount(const QByteArray& insert, const QString& key)
{
    QByteArray literal = key.toUtf8();
    literal.replace('\'', "''");
    return "WITH kest_posted AS (" + insert
        + "), kest_counted AS (INSERT INTO kest_change_counts (tbl, writer, counter) SELECT '" + literal
        + "', pg_backend_pid(), 1 WHERE EXISTS (SELECT 1 FROM kest_posted) "
          "ON CONFLICT (tbl, writer) DO UPDATE SET counter = kest_change_counts.counter + 1) "
          "SELECT * FROM kest_posted";
}

// Most statement texts a connection keeps prepared on the server.
constexpr int kMostPrepared = 400;
// Most engine texts a connection keeps in the server's form.
constexpr int kMostTranslated = 400;

} // namespace

QStringView pg::wordAt(QStringView sql, qsizetype& from)
{
    while (from < sql.size() && sql[from].isSpace()) {
        ++from;
    }
    const qsizetype start = from;
    while (from < sql.size()) {
        const char16_t c = sql[from].unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) {
            break;
        }
        ++from;
    }
    return sql.mid(start, from - start);
}

std::shared_ptr<Statement> PgConnection::prepare(const QString& sql)
{
    // A program runs the same few texts again and again (every post of a
    // table the same insert): each is put into the server's form once.
    const auto known = translated_.constFind(sql);
    if (known != translated_.constEnd()) {
        return std::make_shared<PgStatement>(*this, known->sql, known->params);
    }
    const QString text = pg::fromServerDialect(sql);
    pg::CreateTable create;
    if (madeByText(text, &create)) {
        // Made afresh each time: what it makes depends on the database.
        return std::make_shared<PgStatement>(*this, createFromText(create));
    }
    Translated t;
    t.sql = pg::positional(text, &t.params).toUtf8();
    if (translated_.size() >= kMostTranslated) {
        translated_.clear();
    }
    translated_.insert(sql, t);
    return std::make_shared<PgStatement>(*this, std::move(t.sql), t.params);
}

void PgConnection::exec(const QString& sql)
{
    if (isTransactionControl(sql)) {
        transactionCommand(sql);
        return;
    }
    const QString text = pg::fromServerDialect(sql);
    pg::CreateTable create;
    if (madeByText(text, &create)) {
        runDdl(createFromText(create));
        noteWrite();
        return;
    }
    runDdl(text);
}

void PgConnection::runDdl(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    PQclear(execParams(utf8, -1, nullptr, nullptr, nullptr, nullptr));
}

pg_result* PgConnection::execParams(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                                    const int* lengths, const int* formats)
{
    // A failed statement spoils the whole transaction on this server; a
    // savepoint around each statement keeps the rest of it usable, so the
    // caller can correct and retry as on the other driver. A transaction
    // the engine began itself for one group of writes (a post, see
    // transactionCommand) needs none: a failure there undoes the group.
    relink();
    sendBumps();
    const QString commitAhead = std::exchange(commitAhead_, {});
    const bool inTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS || !lead_.isEmpty();
    const bool guard = inTransaction && (implicitDepth_ == 0 || forceGuard_);
    if (guard) {
        try {
            simple("SAVEPOINT kest_stmt");
        } catch (const EDBEngineError&) {
            noteLoss(true);
            throw;
        }
    }
    // The one insert of a transaction still waiting to begin (see
    // commitsWithNextWrite), with nothing else to go with it, runs as one
    // statement with its table's count, which the server commits as it
    // ends: as a plain program posts, with no BEGIN and COMMIT of its own.
    // An insert that gives back no row goes the usual way.
    const bool loneWrite = !commitAhead.isEmpty() && lead_ == "BEGIN" && first_.isEmpty() && !guard && count >= 0
        && insertsInto(sql, commitAhead) && pendingBumps_.isEmpty() && atCommit_.isEmpty();
    const QString loneTable = loneWrite ? commitAhead.toLower() : QString();
    if (loneWrite && sql != loneInsert_) {
        loneInsert_ = sql;
        loneText_ = sql.contains(" RETURNING ") ? withCount(sql, loneTable) : QByteArray();
    }
    const bool lone = loneWrite && !loneText_.isEmpty();
    const QByteArray text = lone ? loneText_ : sql;
    const QByteArray word = firstWord(text);
    // A text run again is prepared on the server once, so it is planned
    // once, as a program of its own would do it. Keyed with the parameter
    // types, which a prepared statement keeps.
    QByteArray key;
    Prepared* prepared = nullptr;
    if (count >= 0 && readsOrWritesRows(word)) {
        key = text;
        key.append(char(0)).append(reinterpret_cast<const char*>(types), qsizetype(count) * qsizetype(sizeof(unsigned int)));
        prepared = preparedFor(key);
    }
    PGresult* res = nullptr;
    if (prepared != nullptr && prepared->name.isEmpty()) {
        // The lone insert begins no transaction: what waits to begin still waits.
        if (!lead_.isEmpty() && !lone) {
            flushLead();
        }
        if (!first_.isEmpty()) {
            flushFirst();
        }
        const QByteArray name = "kest_p" + QByteArray::number(++preparedSerial_);
        if (PQsendPrepare(conn_, name.constData(), text.constData(), count, types) == 1) {
            res = awaitResults(text, inTransaction && !lone);
        }
        if (PQresultStatus(res) == PGRES_COMMAND_OK) {
            PQclear(res);
            res = nullptr;
            prepared->name = name;
        }
    }
    if (res == nullptr) {
        const QByteArray* name = prepared != nullptr ? &prepared->name : nullptr;
        if (lone) {
            res = callLone(text, count, types, values, lengths, formats, name, loneTable);
        } else {
            // The one write of a transaction still waiting to begin may take
            // its count and commit along (see commitsWithNextWrite).
            const bool withCommit = !commitAhead.isEmpty() && !lead_.isEmpty() && !guard && count >= 0
                && insertsInto(sql, commitAhead) && pendingBumps_.isEmpty() && atCommit_.isEmpty();
            res = (lead_.isEmpty() && first_.isEmpty()) || count < 0
                ? call(sql, count, types, values, lengths, formats, name)
                : callWithLead(sql, count, types, values, lengths, formats, name, withCommit ? commitAhead.toLower() : QString());
        }
    }
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // What failed is run unprepared next time: a statement the server
        // can no longer run as prepared (a table's columns changed type
        // under it) is tried once more at once where nothing was spoilt.
        const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        const bool stale = prepared != nullptr && !prepared->name.isEmpty() && state != nullptr
            && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0);
        if (prepared != nullptr) {
            prepared_.remove(key);
        }
        // A lone insert that failed left no transaction behind.
        noteLoss(inTransaction && !lone);
        try {
            undoStatement(guard);
        } catch (...) {
            PQclear(res);
            throw;
        }
        if (stale && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
            PQclear(res);
            return execParams(sql, count, types, values, lengths, formats);
        }
        checked(res, text);
    }
    if (guard) {
        simple("RELEASE SAVEPOINT kest_stmt");
    }
    if (changesStructure(word)) {
        forgetPrepared();
        if (word != "TRUNCATE") {
            structureChanged();
        }
    }
    const char* n = PQcmdTuples(res);
    changes_ = (n != nullptr && *n != '\0') ? atoi(n) : 0;
    return res;
}

pg_result* PgConnection::callLone(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                                  const int* lengths, const int* formats, const QByteArray* prepared, const QString& key)
{
    // Nothing begins on the server: the transaction that waited to begin
    // ends with the statement, or still waits to begin when it failed
    // (the caller's undoing then needs no trip).
    lead_.clear();
    PGresult* res = nullptr;
    try {
        res = call(sql, count, types, values, lengths, formats, prepared);
    } catch (...) {
        lead_ = "BEGIN";
        throw;
    }
    if (PQresultStatus(res) == PGRES_TUPLES_OK) {
        committedAhead_ = true;
        bumpedAhead_ = key;
    } else {
        lead_ = "BEGIN";
    }
    return res;
}

PgConnection::Prepared* PgConnection::preparedFor(const QByteArray& key)
{
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        if (prepared_.size() >= kMostPrepared) {
            // Texts seen once (with a literal that changes, say) make room.
            prepared_.removeIf([](const auto& p) { return p.value().name.isEmpty(); });
            if (prepared_.size() >= kMostPrepared) {
                return nullptr;
            }
        }
        it = prepared_.insert(key, Prepared{});
    }
    // A text seen once is run unprepared: many are never run again.
    if (it->name.isEmpty() && ++it->uses < 2) {
        return nullptr;
    }
    return &*it;
}

QByteArray PgConnection::named(const QByteArray& sql, int count)
{
    QByteArray key = sql;
    key.append(char(1)).append(QByteArray::number(count));
    auto it = prepared_.constFind(key);
    if (it != prepared_.constEnd() && !it->name.isEmpty()) {
        return it->name;
    }
    if (prepared_.size() >= kMostPrepared || PQstatus(conn_) != CONNECTION_OK) {
        return {};
    }
    const QByteArray name = "kest_p" + QByteArray::number(++preparedSerial_);
    const bool inTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    PGresult* r = PQsendPrepare(conn_, name.constData(), sql.constData(), count, nullptr) == 1 ? awaitResults(sql, inTransaction) : nullptr;
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        return {};
    }
    prepared_.insert(key, Prepared{name, 2});
    return name;
}

bool PgConnection::sendNamed(const QByteArray& sql, const QByteArray& name, const QByteArrayList& values)
{
    std::vector<const char*> v;
    for (const QByteArray& value : values) {
        v.push_back(value.constData());
    }
    return (name.isEmpty() ? PQsendQueryParams(conn_, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0)
                           : PQsendQueryPrepared(conn_, name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0))
        == 1;
}

void PgConnection::forgetPrepared()
{
    // A structure change may change what a prepared text reads; the
    // server forgets them too, outside the transaction (it cannot undo it).
    const bool any = std::any_of(prepared_.cbegin(), prepared_.cend(), [](const Prepared& p) { return !p.name.isEmpty(); });
    prepared_.clear();
    if (any) {
        simple("DEALLOCATE ALL");
    }
}

qint64 PgConnection::lastInsertRowId()
{
    // Only identity columns draw from sequences on this connection, so the
    // last value drawn is the row identity of the last insert. Before any
    // insert the server has none to give.
    // The failure is caught here, so it must not spoil a transaction.
    forceGuard_ = true;
    try {
        auto r = run(*this, QStringLiteral("SELECT lastval()"));
        forceGuard_ = false;
        return r.row ? r.stmt->int64(0) : 0;
    } catch (const EDBEngineError&) {
        forceGuard_ = false;
        return 0;
    }
}

int PgConnection::changes()
{
    return changes_;
}

} // namespace kest::db
