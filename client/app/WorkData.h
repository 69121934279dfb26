#pragma once
// The data module: the database objects that belong to no one window. It
// writes the change history, keeps the relationships between work requests
// (always two rows, one seen from each side, at most one parent, no loop in
// a parent chain), records which users are connected, and tells who is
// working now. One instance, WorkData, made by the program body before the
// log-in and kept until the program ends.

#include "client/app/ClientState.h"
#include "data/tables/QuorChangeHistory.h"
#include "data/views/FilterTable.h"
#include "platform/db/Table.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDataSet;
class TDatabase;

namespace kest::db {
class RecordLocks;
}

// The relationship writers of all programs take turns: the turn is held
// for the life of this object (waiting a little while another program has
// it). Take it before the transaction that writes a pair.
//     TRelationTurn turn(database);
//     kest::db::Savepoint together(database.connection()); ...
class TRelationTurn {
public:
    explicit TRelationTurn(TDatabase& Database);
    ~TRelationTurn();
    TRelationTurn(const TRelationTurn&) = delete;
    TRelationTurn& operator=(const TRelationTurn&) = delete;

private:
    std::unique_ptr<kest::db::RecordLocks> locks_;
};

class TWorkData {
public:
    // Binds the tables to the work-request database (LogDatabaseName) and
    // the change-history numbering to the change table; opens nothing. Makes
    // the session's People table (LoginInfo.PeopleTable).
    TWorkData();
    // Records the logged-in user as disconnected (once the database level is
    // known) and closes the People table.
    ~TWorkData();
    TWorkData(const TWorkData&) = delete;
    TWorkData& operator=(const TWorkData&) = delete;

    TTable TabChange;          // the change table LogChg
    TFilterTable TabRelated;   // the relationships LogRel
    TTable TabLogin;           // one row per connected (network name, user ID)
    TTable TabInfo;            // SysInfo: one row per user with connection counts
    TQuorChangeHistory ChangeHist;
    TFilterTable People;       // the session's People table
    // The user ID ConnectUser last recorded; empty at start.
    QString ConnectedUserID;

    // ---- change history ----
    // Writes one change row for the data set's current record under the
    // logged-in user's ID (see TQuorChangeHistory::LogChanges).
    void LogChange(int RecordID, const QStringList* OldValues, bool Deleted, const QString& Prefix, TDataSet& DataSet);
    // Every null yes/no field of the current record := 0.
    static void ZeroNullFlags(TDataSet& DataSet);

    // ---- satellite tables (relationships here; notes and attachments in
    // the detail window) ----
    // Before an edit or a delete: keeps the old values for the history and
    // the work-request ID (first field) in the data set's Tag.
    void AuxTabSetChangedValues(TDataSet& DataSet);
    // On a new record: no old values, the count forgotten.
    void AuxTabNewRecord(TDataSet& DataSet);
    // Posts the table's edit or insert with its change row, both or neither,
    // then tells the views. The error of a failed post passes on.
    void PostAuxRecord(TFilterTable& Table);
    // Deletes the current record with its change row, both or neither, then
    // tells the views.
    void DeleteAuxRecord(TFilterTable& Table);

    // ---- relationships ----
    // Adds the pair of rows relating ID to OtherID: Kind 1 OtherID becomes
    // ID's parent, 2 its child, anything else a peer. The checks (both IDs
    // numbers, OtherID an existing request, one parent, no loop) run again
    // inside the transaction that writes both rows and their change rows.
    // A refusal shows its box and writes nothing; returns whether the pair
    // exists afterwards. A failing write leaves nothing and passes on.
    bool AddRelationship(const QString& ID, const QString& OtherID, int Kind);
    // Asks, then deletes both rows of the pair with their change rows in one
    // transaction. Empty OtherID: a beep only. False when nothing was deleted.
    bool DeleteRelationship(const QString& ID, const QString& OtherID, int Kind);
    // Asks (the relate dialog) for a request to relate to the current record
    // of Table (its first field the ID, "_Title" its title) and adds the
    // pair. Parent is offered only while the request has no parent. The
    // request itself is refused with "Cannot relate an item to itself.".
    // True when a pair was added. Defined beside the relate dialog
    // (client/dialogs/AddRelationDialog.cpp): the data module shows no dialog.
    bool AddRelationDialog(TDataSet& Table);
    // The same for the request ID titled Title.
    bool AddRelationDialog(const QString& ID, const QString& Title);
    // AddRelationship inside the caller's transaction, while the caller
    // holds the TRelationTurn: the rows and their change rows join that
    // transaction. A refusal is not shown but given back as its box's
    // Caption and Text (false). A failing write passes on.
    bool AddRelationshipIn(const QString& ID, const QString& OtherID, int Kind, QString& Caption, QString& Text);
    // Whether ID has at least one row of that kind.
    bool HasRelations(int ID, int Kind);
    // The top of ID's parent chain; -1 with Error set when a request on the
    // way has more than one parent. Path (when given) receives the chain,
    // root first. ELogicError "Links are corrupted..." on a loop.
    int FindRootItem(int ID, QStringList* Path, QString& Error);
    // Error names ItemID when it already lies below TopID.
    void CheckTreeLink(int TopID, int ItemID, QString& Error);

    // ---- connected users ----
    // Records the logged-in user (LoginInfo) as connected: SysInfo and Login
    // rows, and a lock that marks this program's Login row live for as long
    // as the program runs. Failures are swallowed.
    void ConnectUser();
    // Records UserID as no longer connected from this program.
    void DisconnectUser(const QString& UserID);
    // The users working now, sorted: "user ID=network name=connected at" for
    // each Login row whose program is alive, and "???=network name=" for a
    // live program of the database without such a row. Rows that a crashed
    // program left behind are not listed.
    void GetActiveUsers(QStringList& List);
    // SysInfo's field := its integer value + Delta, never below 0.
    void AddToCounter(const QString& FieldName, int Delta);

private:
    // The Login row's lock key of a (network name, user ID) pair.
    static qint64 presenceKey(const QString& netName, const QString& userID);
    void tellViews();
    // Whether the row (ID, Kind, OtherID) exists.
    bool hasRow(int ID, int Kind, int OtherID);
    // Both rows of a pair inside one transaction, checks included.
    bool writePair(int A, int B, int Kind);
    // The checks and both rows, in the transaction open now. False with the
    // refusal's caption and text.
    bool writePairRows(int A, int B, int Kind, QString& Caption, QString& Text);

    std::unique_ptr<kest::db::RecordLocks> presence_;
};

// The history prefix of a table name: a name with an extension gives the
// part before it, lower-cased with a capital first letter; else the name.
QString HistoryPrefix(const QString& TableName);
// Opens or refreshes the table; false when it has no database or fails.
bool OpenIfPossible(TTable& Table);
