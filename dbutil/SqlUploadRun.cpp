/*
 * Copies the tables of the standard database into the SQL database, replacing tables of the same
 * name, and records whether the copy as a whole may be used. UploadToSQL first refuses or asks,
 * then clears the loaded marks, uploads the tables one by one and creates an empty tblRevTable.
 * Each table has a transaction of its own, so a failure or Cancel undoes that table and keeps
 * those before it. Cancel is seen as run_.cancelEnabled() turning false. The marks (SQLLoaded in
 * the settings, loaded and SQLDataLoaded) are set again only after a run without failure.
 */
#include "SqlUploadRun.h"

#include "SqlTableBuilder.h"
#include "data/services/MsgBox.h"
#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableCreator.h"
#include "data/tables/TableStructures.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Driver.h"
#include "platform/db/Table.h"
#include "platform/db/TransactionGuard.h"
#include "platform/sys/Exceptions.h"

#include <algorithm>

namespace {

// The section name, not to be confused with the member pointer settings. TSqlSetupState::Load
// reads the same section and key.
const QString Settings = QStringLiteral("Settings");
const QString SQLLoadedKey = QStringLiteral("SQLLoaded");

bool sameName(const QString& a, const QString& b)
{
    // PostgreSQL folds unquoted names to lower case, so a name read back from the server can
    // differ in case from the list.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qint64 countRows(TDatabase& db, const QString& table)
{
    auto r = kest::db::run(db.connection(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return r.row ? r.stmt->int64(0) : 0;
}

// Thrown out of the row copy when Cancel was clicked: the table's
// transaction is rolled back and the run ends as aborted.
class EUploadCancelled : public Exception {
public:
    EUploadCancelled() : Exception(QStringLiteral("Upload cancelled")) {}
};

} // namespace

QString TSqlUploadRun::replaceText()
{
    return QStringLiteral("The database had been loaded.\rThe current data will be overwritten with the contents of the\r"
                          "Standard database.\r\rDo you want to replace the SQL database?");
}

QString TSqlUploadRun::tablesText(const QString& database, const QStringList& held)
{
    // With seven tables the text names five, adds ", ..." and still gives the full count, 7.
    const int shown = 5;
    QString names = held.mid(0, shown).join(QStringLiteral(", "));
    if (held.size() > shown) {
        names += QStringLiteral(", ...");
    }
    return QStringLiteral("The SQL database \"%1\" already holds %2 table(s): %3.\r"
                          "Tables with the names of the Standard database's tables will be replaced.\r\r"
                          "Do you want to upload into this database?")
        .arg(database)
        .arg(held.size())
        .arg(names);
}

void TSqlUploadRun::refuse(const QString& caption, const QString& text)
{
    // The log is closed only when it was opened here; a log that was already open stays open.
    const bool wasOpen = run_.runLog().isOpen();
    if (!wasOpen) {
        run_.runLog().OpenRunLog();
    }
    run_.LogMessage(caption, text, lkError, true);
    if (!wasOpen) {
        run_.runLog().CloseRunLog();
    }
    run_.refuse();
}

QStringList TSqlUploadRun::otherUsers()
{
    qint64 ownPid = 0;
    {
        // The inner block ends this statement before the session list is read. Without a row
        // ownPid stays 0, no session matches it, and our own connection is reported as another
        // user, so the upload is refused.
        auto own = kest::db::run(dest->connection(), QStringLiteral("SELECT pg_backend_pid()"));
        ownPid = own.row ? own.stmt->int64(0) : 0;
    }
    QStringList users;
    for (const kest::db::SessionInfo& s : dest->ConnectedSessions()) {
        if (s.pid != ownPid) {
            users.append(s.host.isEmpty() ? s.user : s.user + QLatin1Char('@') + s.host);
        }
    }
    return users;
}

TRunOutcome TSqlUploadRun::UploadToSQL()
{
    if (source == nullptr || dest == nullptr || settings == nullptr) {
        throw ELogicError(QStringLiteral("The upload has no source, destination or settings"));
    }
    // The SQL database is what clients use in SQL mode; it is never
    // overwritten while it is the active one.
    if (sqlActive) {
        refuse(QStringLiteral("Upload Refused"),
               QStringLiteral("The SQL database is the active database.\r\nSet the Standard database active before uploading."));
        return TRunOutcome::Failed;
    }
    if (!dest->Connected()) {
        refuse(QStringLiteral("Upload Refused"), QStringLiteral("The SQL database is not connected."));
        return TRunOutcome::Failed;
    }
    if (const QStringList users = otherUsers(); !users.isEmpty()) {
        refuse(QStringLiteral("Upload Refused"), QStringLiteral("Other programs are connected to the SQL database:\r\n")
                                                     + users.join(QStringLiteral(", ")));
        return TRunOutcome::Failed;
    }
    if (loaded) {
        if (!run_.unattended() && ShowMsgBox(replaceCaption(), replaceText(), mtConfirmation, 0, mbYes | mbNo) != 6) {
            return TRunOutcome::None;
        }
    } else if (QStringList held; dest->GetTableNames(held), !held.isEmpty()) {
        // Not ours as far as the settings know: another program's data,
        // or a copy made from another site. Nothing is replaced unasked.
        auto r = kest::db::run(dest->connection(), QStringLiteral("SELECT current_database()"));
        const QString database = r.row ? r.stmt->text(0) : QString();
        // Unattended, only tables an upload makes may be replaced (those
        // of a failed earlier run); anything else waits for someone to say so.
        const bool onlyOwn = std::all_of(held.cbegin(), held.cend(), [this](const QString& t) {
            // tblRevTable is named as well because this run creates it itself, apart from the list
            // in tables.
            return sameName(t, tblRevTable) || tables.contains(t, Qt::CaseInsensitive);
        });
        if (run_.unattended() && !onlyOwn) {
            refuse(QStringLiteral("Upload Refused"),
                   QStringLiteral("The SQL database \"%1\" already holds %2 table(s), and no upload has completed into it.\r\n"
                                  "Run the upload from the SQL Setup page to replace them.")
                       .arg(database)
                       .arg(held.size()));
            return TRunOutcome::Failed;
        }
        if (!run_.unattended() && ShowMsgBox(tablesCaption(), tablesText(database, held), mtConfirmation, 0, mbYes | mbNo) != 6) {
            return TRunOutcome::None;
        }
    }

    run_.BeginRun(QStringLiteral("Starting Upload "));
    // Cleared before the first table is replaced, so that a program stopped halfway leaves
    // SQLLoaded at 0 and the SQL button is disabled after the next Load.
    settings->WriteInteger(Settings, SQLLoadedKey, 0);
    loaded = false;
    programState().SQLDataLoaded = false;
    for (const QString& table : tables) {
        if (!run_.cancelEnabled()) {
            break;
        }
        if (highlight) {
            highlight(table);
        }
        run_.LogMessage(QString(), QStringLiteral("Uploading ") + table, lkLogOnly, true);
        try {
            uploadTable(table);
        } catch (const EUploadCancelled&) {
            break;
        } catch (const Exception& e) {
            // Marked before the question, so the run counts as failed even when the user goes on
            // with the next table. A true answer from AskContinue ends the loop.
            run_.markFailed();
            if (run_.AskContinue(QStringLiteral("Upload Failed"), e.Message, source->DatabaseName() + u'/' + table)) {
                break;
            }
        }
    }
    bool revisionsMade = false;
    if (run_.cancelEnabled()) {
        try {
            // Clients fill it; it starts empty.
            TTableCreate create;
            create.SetDatabase(dest);
            const kest::TableSpec structure = kest::currentStructure(tblRevTable);
            // Described from the program's own structure, not from a source table; the table and
            // its indexes are committed together.
            create.Describe(tblRevTable, kest::engineFieldDefs(structure), kest::engineIndexDefs(structure));
            kest::db::TransactionGuard transaction(*dest);
            create.CreateDescribedTable(true);
            create.CreateDescribedIndexes(true);
            transaction.commit();
            revisionsMade = true;
        } catch (const Exception& e) {
            run_.markFailed();
            run_.LogMessage(QStringLiteral("Upload Failed"), e.Message, lkLogOnly, true);
        }
    }
    if (revisionsMade && !run_.failed()) {
        // Written before the final text, and only when nothing failed and
        // Cancel was not used (an aborted run counts as failed).
        settings->WriteInteger(Settings, SQLLoadedKey, 1);
        loaded = true;
        programState().SQLDataLoaded = true;
    }
    const TRunOutcome outcome = run_.FinishRun(
        {QStringLiteral("Upload Aborted"), QStringLiteral("Upload Failed"), QStringLiteral("Upload Completed")}, false);
    // FinishRun can still report another outcome after the marks were set; they are then taken
    // back.
    if (outcome != TRunOutcome::Completed && loaded) {
        settings->WriteInteger(Settings, SQLLoadedKey, 0);
        loaded = false;
        programState().SQLDataLoaded = false;
    }
    return outcome;
}

void TSqlUploadRun::uploadTable(const QString& table)
{
    TTable src;
    src.SetDatabaseName(source->DatabaseName());
    src.SetTableName(table);
    src.SetReadOnly(true);
    src.Open();
    const qint64 total = src.RecordCount();
    if (progress) {
        progress(0, total);
    }
    // The work-request and change tables get their primary key after their
    // rows, as their loads are the largest.
    const bool withPrimaryKey = !sameName(table, tblLog) && !sameName(table, tblLogChg);

    TTableCreate create;
    create.SetDatabase(dest);
    // Begun before CreateTable, so that the drop of the old table is undone with the rest: after a
    // failed copy the SQL database still has the table it had.
    kest::db::TransactionGuard transaction(*dest);
    create.CreateTable(src, withPrimaryKey);

    QStringList columns;
    QList<bool> blob;
    QList<QVariant> notNullDefault;
    // columns, blob and notNullDefault are indexed by field position, the same one src.Fields(i)
    // uses below, so each list must get one entry per field. An invalid QVariant leaves the
    // column's nulls as they are.
    for (const TFieldDesc& f : create.Fields()) {
        columns.append(f.Name);
        blob.append(f.FieldType == ftBlob);
        // A null where the column takes no nulls becomes the column's default.
        QVariant dflt;
        if (f.FieldType == ftSmallint) {
            dflt = 0;
        } else if (f.FieldType == ftBoolean) {
            dflt = false;
        }
        notNullDefault.append(dflt);
    }
    // An attachment kept as a link (type 1) has no contents of its own.
    TField* typeField = src.FindField(fld_Type);
    qint64 done = 0;
    src.First();
    const qint64 copied = kest::db::bulkAppend(*dest, table, columns, [&](QVariantList& row) {
        if (src.Eof()) {
            return false;
        }
        // For 600 rows progress is reported here at 0, 256 and 512, and once more as 600 of 600
        // after the count check.
        if (done % 256 == 0 && progress) {
            progress(done, total);
        }
        if (!run_.cancelEnabled()) {
            throw EUploadCancelled();
        }
        const bool link = typeField != nullptr && typeField->Value().toInt() == 1;
        for (int i = 0; i < src.FieldCount(); ++i) {
            QVariant v = src.Fields(i)->Value();
            // The link rule comes first and replaces whatever the blob holds; the null rule then
            // acts on smallint and boolean columns only.
            if (blob[i] && link) {
                v = QByteArray("");
            } else if (!v.isValid() && notNullDefault[i].isValid()) {
                v = notNullDefault[i];
            }
            row.append(v);
        }
        ++done;
        src.Next();
        return true;
    });
    // Three counts must agree: the rows the source announced, those bulkAppend reports and those
    // the SQL table has. With 600, 600 and 599 the throw comes before the commit, and the table's
    // old state returns.
    const qint64 there = countRows(*dest, table);
    if (copied != total || there != total) {
        throw EDBEngineError(kest::db::errc::EngineError, QStringLiteral("%1 rows of %2 read, %3 written, %4 in the SQL table")
                                                              .arg(total).arg(table).arg(copied).arg(there));
    }
    if (progress) {
        progress(total, total);
    }
    run_.LogMessage(QString(), QStringLiteral("Creating Indexes: ") + table, lkLogOnly, true);
    // The indexes are made after the rows but inside the same transaction, so other sessions do
    // not see the table without them. withPrimaryKey has the value CreateTable got; with another
    // one the key would be made twice or not at all.
    create.CreateIndexes(src, withPrimaryKey);
    transaction.commit();
}
