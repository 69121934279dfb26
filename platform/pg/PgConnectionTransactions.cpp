// PgConnection: transactions: BEGIN, COMMIT, ROLLBACK, SAVEPOINT and
// RELEASE with the engine's savepoint semantics, the BEGIN that waits to
// travel with the first statement, and the rules after a lost link.
#include "PgConnection.h"

#include "PgConnectionPrivate.h"
#include "platform/db/DBErrors.h"

#include <QRegularExpression>
#include <libpq-fe.h>
#include <utility>

namespace kest::db {

namespace {

// The words of a command made of words alone (letters, digits and "_"
// parted by white space); none when anything else is in it. Looked at for
// every savepoint the engine sets and releases, so without a pattern.
QList<QStringView> commandWords(QStringView sql)
{
    QList<QStringView> words;
    qsizetype at = 0;
    for (;;) {
        const QStringView word = pg::wordAt(sql, at);
        if (word.isEmpty()) {
            return at == sql.size() ? words : QList<QStringView>();
        }
        if (at < sql.size() && !sql[at].isSpace()) {
            return {};
        }
        words.append(word);
    }
}

bool isWord(QStringView word, QLatin1String what)
{
    return word.compare(what, Qt::CaseInsensitive) == 0;
}

// "SAVEPOINT name".
bool setsSavepoint(const QList<QStringView>& words)
{
    return words.size() == 2 && isWord(words[0], QLatin1String("SAVEPOINT"));
}

// "RELEASE name" or "RELEASE SAVEPOINT name".
bool releasesSavepoint(const QList<QStringView>& words)
{
    return (words.size() == 2 && isWord(words[0], QLatin1String("RELEASE")))
        || (words.size() == 3 && isWord(words[0], QLatin1String("RELEASE")) && isWord(words[1], QLatin1String("SAVEPOINT")));
}

} // namespace

void PgConnection::transactionCommand(const QString& sql)
{
    const QList<QStringView> words = commandWords(sql);
    const bool releasing = releasesSavepoint(words);
    if (broken_) {
        static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK\\s*(WORK|TRANSACTION)?\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        pendingBumps_.clear();
        if (rollback.match(sql).hasMatch()) {
            // Already undone by the server: the link is made anew.
            broken_ = false;
            relink();
            return;
        }
        // The engine's own savepoint unwinding ends a transaction it began itself.
        if (releasing && brokenDepth_ > 0 && --brokenDepth_ == 0) {
            broken_ = false;
        }
        throw EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n"
                                                           "The transaction was rolled back by the server.\n%1").arg(sql));
    }
    if (committedAhead_) {
        // The transaction's one write committed in its own trip (see
        // commitsWithNextWrite): its release, or a rollback (which can no
        // longer undo it), ends it with no statement.
        const bool rollingBack = sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
        const bool toSavepoint = rollingBack && sql.contains(QLatin1String(" TO "), Qt::CaseInsensitive);
        if (toSavepoint && implicitDepth_ == 1) {
            return;
        }
        committedAhead_ = false;
        bumpedAhead_.clear();
        implicitDepth_ = 0;
        structureInTransaction_ = false;
        recordLocksChanged();
        if (rollingBack || releasing) {
            return;
        }
    }
    // The transaction the engine begins for one group of writes starts
    // with its first savepoint, so undoing to that savepoint undoes the
    // whole transaction: the server keeps no savepoint for it (each costs
    // it a subtransaction), and undoing to it is a rollback after which
    // the transaction begins again with its next statement.
    const bool undoingAll = implicitDepth_ == 1 && sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive)
        && sql.contains(QLatin1String(" TO "), Qt::CaseInsensitive);
    if (undoingAll) {
        pendingBumps_.clear();
    }
    if (!lead_.isEmpty() && pendingBumps_.isEmpty()) {
        // Nothing of the transaction reached the server: undoing it, or
        // committing it with nothing to release after, needs no trip.
        const bool rollingBack = sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
        const bool committing = releasing && implicitDepth_ == 1;
        if (rollingBack) {
            atCommit_.clear();
        }
        if (rollingBack || (committing && atCommit_.isEmpty())) {
            if (!rollingBack || !sql.contains(QLatin1String(" TO "), Qt::CaseInsensitive)) {
                lead_.clear();
                implicitDepth_ = 0;
            }
            return;
        }
    }
    relink();
    const bool idle = PQtransactionStatus(conn_) == PQTRANS_IDLE && lead_.isEmpty();
    // The transaction the first savepoint begins waits for the first
    // statement in it and travels with it; the commit its release ends
    // travels with the release: no trip of their own.
    QByteArray utf8 = sql.toUtf8();
    const bool rollingBack = sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
    if (rollingBack) {
        atCommit_.clear();
        if (structureInTransaction_) {
            // The structure goes back to what it was: read it anew.
            ++structure_;
        }
    }
    if (setsSavepoint(words)) {
        if (idle) {
            lead_ = "BEGIN";
            implicitDepth_ = 1;
            return;
        }
        if (implicitDepth_ > 0) {
            ++implicitDepth_;
        }
    }
    const bool committing = releasing && implicitDepth_ == 1;
    if (committing) {
        utf8 = "COMMIT";
    } else if (undoingAll) {
        utf8 = "ROLLBACK";
    }
    if (!lead_.isEmpty()) {
        if (!pendingBumps_.isEmpty()) {
            // The bumps must run inside the transaction.
            flushLead();
        } else {
            utf8.prepend(std::exchange(lead_, {}) + "; ");
        }
    }
    const bool withRelease = committing && !atCommit_.isEmpty();
    PGresult* raw = pendingBumps_.isEmpty() && !withRelease ? call(utf8) : callAfterBumps(utf8, withRelease);
    if (PQresultStatus(raw) != PGRES_COMMAND_OK) {
        if (idle) {
            // Nothing began: a transaction begun with a savepoint that failed
            // is ended again, and a lost link lost nothing of the caller's.
            implicitDepth_ = 0;
            if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
                PQclear(call("ROLLBACK"));
            }
        } else {
            noteLoss(true);
        }
    }
    if (PQresultStatus(raw) != PGRES_COMMAND_OK) {
        atCommit_.clear();
    }
    PGresult* res = checked(raw, utf8);
    // The server answers COMMIT of a failed transaction with a silent
    // rollback; the caller must hear that nothing was kept.
    const bool lost = qstrcmp(PQcmdStatus(res), "ROLLBACK") == 0 && !rollingBack;
    PQclear(res);
    if (withRelease) {
        // The record locks went with the commit (after a silent rollback too).
        for (const AtCommit& a : std::exchange(atCommit_, {})) {
            a.done();
        }
    }
    if (lost) {
        implicitDepth_ = 0;
        throw EDBEngineError(errc::EngineError, QStringLiteral("The transaction had failed and was rolled back.\n%1").arg(sql));
    }
    if (releasing && implicitDepth_ > 0) {
        --implicitDepth_;
    }
    if (undoingAll) {
        // Still inside the engine's transaction, which holds nothing yet.
        structureInTransaction_ = false;
        recordLocksChanged();
        lead_ = "BEGIN";
        return;
    }
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        implicitDepth_ = 0;
        structureInTransaction_ = false;
        // Record locks taken or released inside the transaction.
        recordLocksChanged();
    }
}

bool PgConnection::inTransaction()
{
    const PGTransactionStatusType st = PQtransactionStatus(conn_);
    return broken_ || !lead_.isEmpty() || (st != PQTRANS_IDLE && st != PQTRANS_UNKNOWN);
}

void PgConnection::flushLead()
{
    const QByteArray lead = std::exchange(lead_, {});
    PGresult* r = call(lead);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        // Nothing began: the savepoint's transaction is ended again, and a
        // lost link lost nothing of the caller's.
        implicitDepth_ = 0;
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
            PQclear(call("ROLLBACK"));
        }
    }
    PQclear(checked(r, lead));
}

void PgConnection::undoStatement(bool guarded)
{
    if (guarded && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        PQclear(call("ROLLBACK TO SAVEPOINT kest_stmt; RELEASE SAVEPOINT kest_stmt"));
    }
}

} // namespace kest::db
