/*
 * Checks one table of a shared-directory SQLite database for damage and remakes its indexes from
 * its rows. SetTableName has to succeed first: it fills directory_ and name_, and each later
 * operation opens the database afresh from directory_ and closes it at its end. Verify stores a
 * list of problems and the highest damage level among them. Rebuild needs the structure that
 * GetStructure reads and a BadTable folder; it copies the table out, then moves clashing rows and
 * recreates the indexes in one transaction. Verify, GetStructure and Rebuild turn engine failures
 * into ETUtilityError through trying().
 */
#include "TUtility.h"

#include "RepairDialogs.h"
#include "platform/db/Compact.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/TransactionGuard.h"
#include "platform/sys/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using kest::db::Connection;

namespace {
const QString kDatabaseFile = QStringLiteral("kestdata.sqlite");

[[noreturn]] void fail(int code, const QString& message)
{
    throw ETUtilityError(code, message);
}

// The table's database, opened for one operation.
class UtilityDatabase {
public:
    explicit UtilityDatabase(const QString& directory)
    {
        db.SetDatabaseName(QStringLiteral("TUtility"));
        db.SetDirectory(directory);
        db.Open();
        // checkTable, which Verify calls, is reached through this pointer, so a connection of
        // another kind is refused here instead of leaving a null pointer behind.
        sqlite = dynamic_cast<kest::db::SqliteConnection*>(&db.connection());
        if (sqlite == nullptr) {
            throw EDBEngineError(kest::db::errc::EngineError, QStringLiteral("Not a shared-directory database: ") + directory);
        }
    }
    ~UtilityDatabase() { db.Close(); }
    Connection& connection() { return db.connection(); }

    TDatabase db;
    kest::db::SqliteConnection* sqlite = nullptr;
};

// The first column of every row of a query with one bound text.
QStringList column(Connection& c, const QString& sql, const QString& value = QString())
{
    auto st = c.prepare(sql);
    // Only a null string skips the bind; an empty but non-null value is still bound.
    if (!value.isNull()) {
        st->bind(0, value);
    }
    QStringList out;
    while (st->step()) {
        out.append(st->text(0));
    }
    st->reset();
    return out;
}

// Returns the stored CREATE TABLE text, matching the name without regard to case. An empty result
// is how callers learn that the table is not there.
QString tableSql(Connection& c, const QString& table)
{
    const QStringList sql = column(
        c, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"), table);
    return sql.isEmpty() ? QString() : sql.first();
}

// Hides a progress dialog however the operation ends.
template <typename Dlg>
struct HideOnExit {
    Dlg* dlg;
    ~HideOnExit()
    {
        if (dlg != nullptr) {
            dlg->Hide();
        }
    }
};

// Keeps the engine's error code, or 0 for other exceptions, and adds the failed call on a new
// line. It returns the error rather than throwing it, so the caller writes the throw.
ETUtilityError trying(const Exception& e, const char* call)
{
    const auto* engine = dynamic_cast<const EDBEngineError*>(&e);
    return ETUtilityError(engine ? engine->ErrorCode() : 0,
                          e.Message + QStringLiteral("\r\nTrying ") + QLatin1String(call));
}
} // namespace

// Null takes the dialog away but leaves cbActive_ as it was, so OnInfoVerify can go on receiving
// progress.
void TTUtility::SetCBVerifyDialog(TVerifyDlg* dlg)
{
    verifyDlg_ = dlg;
    if (dlg != nullptr) {
        cbActive_ = true;
    }
}

void TTUtility::SetCBRebuildDialog(TRebuildDlg* dlg)
{
    rebuildDlg_ = dlg;
    if (dlg != nullptr) {
        cbActive_ = true;
    }
}

// The old table is forgotten before the new path is looked at, so a failed call leaves no table
// selected. A blank path does the same without raising an error.
void TTUtility::SetTableName(const QString& Path)
{
    tableName_.clear();
    directory_.clear();
    name_.clear();
    verifyStatus_ = 0;
    errors_.clear();
    if (Path.trimmed().isEmpty()) {
        return;
    }
    QString path = Path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    QString name = info.fileName();
    // The name is cut at its first dot: "data\Clients.DB" gives Clients, and "a.b.db" gives a. A
    // dot in first place is not cut.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        name.truncate(dot);
    }
    const QString directory = info.absolutePath();
    if (!QFileInfo(directory).isDir()) {
        fail(kest::tutil::TableNotFound, QStringLiteral("Invalid directory path"));
    }
    // Checked before a database is opened (opening never makes one, but a
    // name that is no plain identifier must not reach SQL text).
    if (!kest::db::isPlainIdentifier(name) || !QFileInfo(QDir(directory).filePath(kDatabaseFile)).isFile()) {
        fail(kest::tutil::TableNotFound, QStringLiteral("Table not found."));
    }
    {
        // The block closes the database before the fields below are filled. They are set only
        // after the last check, so they hold either a table that was found or nothing.
        UtilityDatabase db(directory);
        if (tableSql(db.connection(), name).isEmpty()) {
            fail(kest::tutil::TableNotFound, QStringLiteral("Table not found."));
        }
    }
    directory_ = directory;
    name_ = name;
    tableName_ = directory + QLatin1Char('/') + name;
}

// Phase 7 carries text and the other phases move a gauge; phase 6 also shows which index is at
// hand. The event gets the message cut to 82 characters, the dialog gets it whole.
void TTUtility::verifyProgress(int phase, int percent, const QString& message, int secIndex, int secIndexes)
{
    if (!cbActive_) {
        return;
    }
    if (verifyDlg_ != nullptr && verifyDlg_->Exists()) {
        if (phase == 7) {
            verifyDlg_->SetStatusText(message);
        } else {
            verifyDlg_->SetGauge(phase, percent);
        }
        if (phase == 6) {
            verifyDlg_->SetIndexNumbers(secIndex, secIndexes);
        }
    }
    if (OnInfoVerify) {
        OnInfoVerify(this, {percent, message.left(82), phase, secIndex, secIndexes});
    }
}

// A negative percent shows a message and leaves the gauge alone. Any other percent moves the gauge
// and wipes the message, so a text that should stay must be sent last.
void TTUtility::rebuildProgress(int percent, const QString& message)
{
    if (!cbActive_) {
        return;
    }
    if (rebuildDlg_ != nullptr && rebuildDlg_->Exists()) {
        if (percent < 0) {
            rebuildDlg_->SetPacked(message);
        } else {
            rebuildDlg_->SetGauge(percent);
            rebuildDlg_->SetPacked(QString());
        }
    }
    if (OnInfoRebuild) {
        OnInfoRebuild(this, {percent, message.left(128), 8, 0, 0});
    }
}

void TTUtility::Verify()
{
    if (name_.isEmpty()) {
        fail(kest::tutil::InvalidParameters, QStringLiteral("Invalid TUVerify parameters"));
    }
    verifyStatus_ = 0;
    errors_.clear();
    // Declared outside the try block so that the dialog is still up while the handlers run and is
    // hidden on every way out, including a rethrow.
    HideOnExit<TVerifyDlg> hide{cbActive_ ? verifyDlg_ : nullptr};
    if (hide.dlg != nullptr) {
        hide.dlg->Show();
    }
    try {
        UtilityDatabase db(directory_);
        verifyProgress(7, -1, QStringLiteral("Verifying ") + name_);
        const QString sql = tableSql(db.connection(), name_);
        verifyProgress(0, 100, {});
        // This one call does the whole check. The phases reported after it only fill the gauges
        // and stand for no further work.
        const auto report = db.sqlite->checkTable(name_);
        verifyProgress(1, 100, {});
        verifyProgress(2, 100, {});
        // Both patterns are anchored at each end and take an index name without blanks. "row 12
        // missing from index IxName" becomes level 1, and "non-unique entry in index IxName" level
        // 2.
        static const QRegularExpression indexEntry(
            QStringLiteral("^(row \\d+ missing from index \\S+|wrong # of entries in index \\S+)$"));
        static const QRegularExpression duplicate(QStringLiteral("^non-unique entry in index \\S+$"));
        for (const QString& problem : report.problems) {
            if (indexEntry.match(problem).hasMatch()) {
                errors_.append({1, 1, problem});
            } else if (duplicate.match(problem).hasMatch()) {
                errors_.append({2, 2, problem});
            } else {
                // Anything not recognised counts as level 3, which TTabFixForm does not rebuild.
                // An unknown message therefore never leads to a rebuild there.
                errors_.append({3, 3, problem});
            }
        }
        for (const TVerifyError& e : std::as_const(errors_)) {
            verifyStatus_ = std::max(verifyStatus_, e.level);
        }
        // This verdict counts even when no message was listed: the status then goes from 0 to 3,
        // or to 4 if tableSql found no definition.
        if (report.damage == kest::db::SqliteConnection::Damage::Data) {
            // Rows or pages are lost; without the table's definition even a
            // structure given from outside has nothing to rebuild into.
            verifyStatus_ = sql.isEmpty() ? 4 : std::max(verifyStatus_, 3);
        }
        const QStringList indexes = column(
            db.connection(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?)"), name_);
        for (int i = 0; i < indexes.size(); ++i) {
            verifyProgress(6, 100, {}, i + 1, int(indexes.size()));
        }
    } catch (const ETUtilityError&) {
        // Errors already in their final form pass through here, so the next handler does not add a
        // second "Trying" line to them.
        throw;
    } catch (const Exception& e) {
        throw trying(e, "TUVerifyTable");
    }
}

// Only the file name part of the argument is used and the directory comes from SetTableName, so
// any table of that same database can be asked for.
TTableStructure TTUtility::GetStructure(const QString& TableName)
{
    QString name = QFileInfo(QString(TableName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        name.truncate(dot);
    }
    if (directory_.isEmpty() || !kest::db::isPlainIdentifier(name)) {
        fail(kest::tutil::InvalidParameters, QStringLiteral("Invalid TURebuild parameters"));
    }
    TTableStructure s;
    try {
        UtilityDatabase db(directory_);
        Connection& c = db.connection();
        const QString sql = tableSql(c, name);
        if (sql.isEmpty()) {
            fail(kest::tutil::TableNotFound, QStringLiteral("Table not found."));
        }
        s.tableName = name;
        // Everything from the first parenthesis on is kept, so "CREATE TABLE T (ID INTEGER)" gives
        // "(ID INTEGER)" and table constraints come along. Rebuild puts another name in front of
        // it.
        s.columnsSql = sql.mid(sql.indexOf(QLatin1Char('(')));
        // SQLite keeps no SQL text for the indexes it makes itself for PRIMARY KEY and UNIQUE
        // constraints. They are left out because they can be neither dropped nor created by
        // statement.
        auto st = c.prepare(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?) AND sql IS NOT NULL ORDER BY name"));
        st->bind(0, name);
        while (st->step()) {
            TTableStructure::Index index;
            index.name = st->text(0);
            index.sql = st->text(1);
            index.unique = index.sql.startsWith(QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive);
            s.indexes.append(index);
        }
        st->reset();
        for (TTableStructure::Index& index : s.indexes) {
            if (!kest::db::isPlainIdentifier(index.name)) {
                fail(kest::tutil::InvalidParameters, QStringLiteral("Invalid table description pointer parameter"));
            }
            auto info = c.prepare(QStringLiteral("PRAGMA index_xinfo(%1)").arg(index.name));
            while (info->step()) {
                // seqno, cid, name, desc, coll, key: the key columns only.
                if (info->int64(5) == 1 && !info->isNull(2)) {
                    // The collation is part of the term so that Rebuild compares keys as the index
                    // does: under NOCASE, "abc" and "ABC" are one key.
                    index.keyTerms.append(info->text(2) + QStringLiteral(" COLLATE ") + info->text(4));
                }
            }
            info->reset();
        }
    } catch (const ETUtilityError&) {
        throw;
    } catch (const Exception& e) {
        throw trying(e, "TUFillCRTblDesc");
    }
    return s;
}

QString TTUtility::backupFileName(const QString& table, const QDateTime& when,
                                  const std::function<bool(const QString&)>& taken)
{
    const QString base = table + QLatin1Char('-') + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base + QStringLiteral(".sqlite");
    for (int n = 2; taken && taken(name); ++n) {
        name = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".sqlite");
    }
    return name;
}

// Works on the table chosen by SetTableName; Structure.tableName is only checked for being filled,
// so the structure must belong to that same table.
void TTUtility::Rebuild(const TTableStructure& Structure)
{
    if (Structure.tableName.isEmpty() || Structure.columnsSql.isEmpty()) {
        fail(kest::tutil::InvalidParameters, QStringLiteral("Invalid table description pointer parameter"));
    }
    if (name_.isEmpty() || badTableDir_.isEmpty()) {
        fail(kest::tutil::InvalidParameters, QStringLiteral("Invalid TURebuild parameters"));
    }
    backupFile_.clear();
    keyViolations_ = 0;
    HideOnExit<TRebuildDlg> hide{cbActive_ ? rebuildDlg_ : nullptr};
    if (hide.dlg != nullptr) {
        hide.dlg->Show();
    }
    try {
        UtilityDatabase db(directory_);
        // Declared after db, so it is destroyed before the database is closed.
        kest::db::ExclusiveDatabase alone(db.db);
        Connection& c = db.connection();
        c.releaseStreams();
        if (!QDir().mkpath(badTableDir_)) {
            throw EDBEngineError(kest::db::errc::IOError, QStringLiteral("Cannot create the folder ") + badTableDir_);
        }
        // The copy's file is made here, empty (an empty file is an empty
        // database), and only where no file is: an older copy is never touched.
        const QDir bad(badTableDir_);
        // NewOnly makes the test and the claim one step: a successful open creates the file and
        // reports the name as free, so no other program can take it in between.
        backupFile_ = bad.filePath(backupFileName(name_, kest::now(), [&](const QString& n) {
            QFile f(bad.filePath(n));
            return !f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        }));
        if (!QFileInfo(backupFile_).isFile()) {
            throw EDBEngineError(kest::db::errc::IOError, QStringLiteral("Cannot create the file ") + backupFile_);
        }
        {
            auto attach = c.prepare(QStringLiteral("ATTACH DATABASE ? AS kest_bad"));
            attach->bind(0, backupFile_);
            attach->step();
            attach->reset();
        }
        struct Detach {
            Connection& c;
            ~Detach()
            {
                // This can run while another exception is unwinding, and an exception leaving a
                // destructor would end the program.
                try {
                    c.exec(QStringLiteral("DETACH DATABASE kest_bad"));
                } catch (...) {
                    // The copy is complete already; the connection closes next.
                }
            }
        } detach{c};
        // The copy is made and kept before anything changes, so that it
        // survives a rebuild that fails.
        rebuildProgress(-1, QStringLiteral("Copying ") + name_);
        const QString table = QStringLiteral("main.") + name_;
        // All three tables get the same columns, so SELECT * fits them by position. Both texts go
        // in through one arg call, so a percent sign with a digit in the column list is not taken
        // for a place marker.
        for (const QString& copy : {name_, QStringLiteral("_TUKeyV"), QStringLiteral("_TUProbs")}) {
            c.exec(QStringLiteral("CREATE TABLE kest_bad.%1 %2").arg(copy, Structure.columnsSql));
        }
        // NOT INDEXED makes SQLite read the rows from the table itself rather than through an
        // index that may be the damaged part.
        c.exec(QStringLiteral("INSERT INTO kest_bad.%1 SELECT * FROM %2 NOT INDEXED ORDER BY rowid").arg(name_, table));
        rebuildProgress(0, {});

        // Declared after detach, so the transaction ends before the copy is detached. It also
        // covers the inserts into _TUKeyV, so moved rows are never both deleted and unrecorded.
        kest::db::TransactionGuard transaction(db.db);
        // The listed indexes go first, so that the queries below cannot be answered from a damaged
        // one.
        for (const TTableStructure::Index& index : Structure.indexes) {
            c.exec(QStringLiteral("DROP INDEX IF EXISTS main.%1").arg(index.name));
        }
        // Rows a unique index cannot hold: every row after the first of its
        // key (rows with a null in the key never clash).
        for (const TTableStructure::Index& index : Structure.indexes) {
            if (!index.unique || index.keyTerms.isEmpty()) {
                continue;
            }
            QStringList notNull;
            for (const QString& term : index.keyTerms) {
                // A term such as "Name COLLATE NOCASE" is cut at its first blank, giving "Name IS
                // NOT NULL".
                notNull.append(term.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" IS NOT NULL"));
            }
            // Rows are numbered within each key by rowid. If rowids 1, 4 and 9 share a key they
            // get n = 1, 2 and 3, so 4 and 9 are picked and 1 stays.
            const QString clashing = QStringLiteral(
                "SELECT r FROM (SELECT rowid AS r, row_number() OVER (PARTITION BY %1 ORDER BY rowid) AS n FROM %2 WHERE %3) WHERE n > 1")
                .arg(index.keyTerms.join(QLatin1String(", ")), table, notNull.join(QLatin1String(" AND ")));
            // The insert must come before the delete: both run the same subquery, and it finds the
            // rows only while they are still in the table.
            c.exec(QStringLiteral("INSERT INTO kest_bad._TUKeyV SELECT * FROM %1 WHERE rowid IN (%2) ORDER BY rowid").arg(table, clashing));
            keyViolations_ += c.changes();
            // Deleting before the next index is examined means that a row clashing in two indexes
            // is moved and counted once.
            c.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2)").arg(table, clashing));
        }
        // A unique index can be created only now that the clashing rows are gone. Three indexes
        // report 33, 66 and 100; with none the loop is skipped and nothing is divided by zero.
        for (int i = 0; i < Structure.indexes.size(); ++i) {
            c.exec(Structure.indexes[i].sql);
            rebuildProgress(int((i + 1) * 100 / Structure.indexes.size()), {});
        }
        transaction.commit();
        c.noteWrite();
        rebuildProgress(100, {});
        // Sent after the 100 because a plain percent would wipe the message.
        if (keyViolations_ > 0) {
            rebuildProgress(-1, QString::number(keyViolations_) + QStringLiteral(" records moved for key violations"));
        }
    } catch (const ETUtilityError&) {
        throw;
    } catch (const Exception& e) {
        throw trying(e, "TURebuildTable");
    }
}
