/*
 * Holds the client's shared tables and does the writes that span several rows: history-logged
 * edits, relationship pairs and the record of who is connected. A relationship is stored as two
 * mirrored rows, checked and written in one transaction while TRelationTurn keeps other writers
 * out. ConnectUser writes a user's rows and then holds a presence lock, which GetActiveUsers in
 * other programs tries in order to tell live rows from dead ones. After a change to related
 * records the views are told through a client seam. Most routines open the tables they need and
 * close them again, so no caller should count on a cursor staying in place.
 */
#include "WorkData.h"

#include "ClientSeams.h"
#include "ReleaseOnClose.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorUniqueID.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Query.h"
#include "platform/db/Savepoint.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QThread>

namespace {

// Relationship writes of all programs take turns on this lock key of the
// LogRel table (far above any row's own lock), so that the checks a writer
// makes inside its transaction still hold when it commits.
constexpr qint64 RelationWriterKey = 0x7ffffff0;
// Presence keys of Login rows lie in the upper half of the key range, apart
// from the row locks of edits, which use the rows' small identities.
constexpr qint64 PresenceKeyBase = 0x40000000;

int reverseKind(int kind)
{
    // A row (ID, 1, Other) says that Other is the parent of ID, and (ID, 2, Other) that Other is
    // its child. The mirror of 1 is therefore 2 and the other way round; a peer relation, 0,
    // mirrors to itself.
    return kind == 1 ? 2 : kind == 2 ? 1 : 0;
}

// The number a typed ID holds; false when it is not a whole number.
bool requestNumber(const QString& text, int& number)
{
    bool ok = false;
    number = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

TRelationTurn::TRelationTurn(TDatabase& Database) : locks_(Database.openTableLocks(tblLogRel, false))
{
    for (int attempt = 0;; ++attempt) {
        try {
            locks_->lockRow(RelationWriterKey);
            return;
        } catch (const EDBEngineError& e) {
            // Only a lock held by someone else is worth waiting for; any other error goes up at
            // once. With attempts 0 to 100 there are 101 tries and 100 pauses of 20 ms, so a
            // writer gives up after about two seconds of waiting.
            if (e.ErrorCode() != kest::db::errc::RecordLocked || attempt >= 100) {
                throw;
            }
        }
        QThread::msleep(20);
    }
}

TRelationTurn::~TRelationTurn() = default;

// ---------------------------------------------------------------- creation

TWorkData::TWorkData()
{
    // Tables are only named and wired here, not opened, so constructing this object needs no
    // reachable database.
    TabChange.SetDatabaseName(LogDatabaseName);
    TabChange.SetTableName(tblLogChg);
    TabChange.SetAutoCalcFields(false);
    SetPrimaryIndex(TabChange, programState().SQLMode);
    TabRelated.SetDatabaseName(LogDatabaseName);
    TabRelated.SetTableName(tblLogRel);
    TabRelated.SetUseOrigValues(true);
    // The handlers keep a row's old values before it changes, which PostAuxRecord later passes to
    // the history as the values before the edit.
    TabRelated.BeforeEdit = [this](TDataSet& ds) { AuxTabSetChangedValues(ds); };
    TabRelated.BeforeDelete = [this](TDataSet& ds) { AuxTabSetChangedValues(ds); };
    TabRelated.OnNewRecord = [this](TDataSet& ds) { AuxTabNewRecord(ds); };
    TabLogin.SetDatabaseName(LogDatabaseName);
    TabLogin.SetTableName(tblLogin);
    TabInfo.SetDatabaseName(LogDatabaseName);
    TabInfo.SetTableName(tblSysInfo);
    ChangeHist.UniqueID().IDFieldName = fld_Change_Id;
    ChangeHist.UniqueID().IDIndexName = idx_CHANGE_IDX;
    ChangeHist.SetTabChange(&TabChange);
    People.SetTableName(tblPeople);
    // The log-in compares passwords and loads the person's settings.
    People.PrivateColumns = true;
    programState().LoginInfo.PeopleTable = &People;
}

TWorkData::~TWorkData()
{
    // A server that went away leaves the user signed on: the next start
    // cleans that up, this one still lets go of every table.
    ReleaseOnClose({[this] {
                        // The user is signed off while the tables can still be opened.
                        // DisconnectUser leaves the presence lock alone when it returns early, for
                        // instance when TabInfo does not open, so the lock has a release step of
                        // its own.
                        if (programState().DatabaseLevel != 0) {
                            DisconnectUser(programState().LoginInfo.UserID);
                        }
                    },
                    [this] { presence_.reset(); }});
    // Another object may have registered its own People table since; only this object's pointer is
    // cleared, so that it does not dangle.
    if (programState().LoginInfo.PeopleTable == &People) {
        programState().LoginInfo.PeopleTable = nullptr;
    }
    ChangeHist.SetTabChange(nullptr);
    ReleaseOnClose({[this] { People.Close(); }, [this] { TabRelated.Close(); }, [this] { TabLogin.Close(); },
                    [this] { TabInfo.Close(); }, [this] { TabChange.Close(); }});
}

// ---------------------------------------------------------------- change history

void TWorkData::LogChange(int RecordID, const QStringList* OldValues, bool Deleted, const QString& Prefix,
                          TDataSet& DataSet)
{
    // The ID is set again before each logged write, because a new log-in can change the user while
    // this object lives.
    ChangeHist.LoginId = programState().LoginInfo.UserID;
    ChangeHist.LogChanges(RecordID, OldValues, Deleted, QString(), QString(), Prefix, DataSet);
}

void TWorkData::ZeroNullFlags(TDataSet& DataSet)
{
    ZeroNullSmallints(DataSet);
}

void TWorkData::AuxTabSetChangedValues(TDataSet& DataSet)
{
    if (auto* table = dynamic_cast<TFilterTable*>(&DataSet)) {
        table->SaveOrigValues();
    }
    // The tag keeps the first field's number, which DeleteAuxRecord passes to the history as the
    // ID of the deleted record.
    DataSet.SetTag(DataSet.Fields(0)->AsInteger());
}

void TWorkData::AuxTabNewRecord(TDataSet& DataSet)
{
    if (auto* table = dynamic_cast<TFilterTable*>(&DataSet)) {
        // A new record has no old values. Those of a row edited earlier must not remain, or
        // PostAuxRecord would hand them to the history as this record's.
        table->ClearOrigValues();
        table->ClearCountCache();
    }
}

void TWorkData::PostAuxRecord(TFilterTable& Table)
{
    const QStringList old = Table.OrigValues ? *Table.OrigValues : QStringList();
    ChangeHist.LoginId = programState().LoginInfo.UserID;
    ChangeHist.PostWithHistory(Table, 0, old, HistoryPrefix(Table.TableName()));
    Table.ClearCountCache();
    tellViews();
}

void TWorkData::DeleteAuxRecord(TFilterTable& Table)
{
    // This must run before the delete, while the row is still current, since the next lines read
    // the tag it sets.
    AuxTabSetChangedValues(Table);
    ChangeHist.LoginId = programState().LoginInfo.UserID;
    ChangeHist.DeleteWithHistory(Table, Table.Tag(), HistoryPrefix(Table.TableName()));
    Table.ClearCountCache();
    tellViews();
}

void TWorkData::tellViews()
{
    if (const auto& broadcast = kest::clientSeams().BroadcastRecordsChanged) {
        broadcast();
    }
}

// ---------------------------------------------------------------- relationships

bool TWorkData::hasRow(int ID, int Kind, int OtherID)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID AND %3 = :Kind AND %4 = :Other")
                 .arg(tblLogRel, fld_ID, fld_Relation, fld_OTHER_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(ID);
    q.ParamByName(QStringLiteral("Kind")).SetValue(Kind);
    q.ParamByName(QStringLiteral("Other")).SetValue(OtherID);
    q.Open();
    return q.Fields(0)->AsInteger() > 0;
}

bool TWorkData::HasRelations(int ID, int Kind)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID AND %3 = :Kind").arg(tblLogRel, fld_ID, fld_Relation));
    q.ParamByName(QStringLiteral("ID")).SetValue(ID);
    q.ParamByName(QStringLiteral("Kind")).SetValue(Kind);
    q.Open();
    // For Kind 1 the answer means that ID already has a parent, which is how writePairRows uses
    // it.
    return q.Fields(0)->AsInteger() > 0;
}

// Climbs from ID to its parent, and on, until an item has none. With 9 under 5 and 5 under 2, a
// call for 9 returns 2 and leaves Path as 2, 5, 9, root first. More than one parent gives -1 with
// Error set; a loop throws.
int TWorkData::FindRootItem(int ID, QStringList* Path, QString& Error)
{
    Error.clear();
    if (Path != nullptr) {
        Path->clear();
    }
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID AND %4 = 1").arg(fld_OTHER_ID, tblLogRel, fld_ID, fld_Relation));
    QSet<int> visited;
    int current = ID;
    for (;;) {
        // Without this test a loop in the stored links would never end. Each item is entered once
        // its single parent is known, so meeting it again proves the loop.
        if (visited.contains(current)) {
            throw ELogicError(QStringLiteral("Links are corrupted.\rDelete the parent relationship for %1").arg(current));
        }
        if (Path != nullptr) {
            Path->prepend(QString::number(current));
        }
        // The statement stays the same; only its parameter changes, and the query must be closed
        // and opened again to run with the new value.
        q.Close();
        q.ParamByName(QStringLiteral("ID")).SetValue(current);
        q.Open();
        QList<int> parents;
        for (; !q.Eof(); q.Next()) {
            parents.append(q.Fields(0)->AsInteger());
        }
        if (parents.size() > 1) {
            Error = QStringLiteral("Item %1 has more than one parent.").arg(current);
            return -1;
        }
        if (parents.isEmpty()) {
            return current;
        }
        visited.insert(current);
        current = parents.first();
    }
}

void TWorkData::CheckTreeLink(int TopID, int ItemID, QString& Error)
{
    QStringList path;
    const int root = FindRootItem(ItemID, &path, Error);
    if (!Error.isEmpty()) {
        return;
    }
    // TopID is about to be put under ItemID. If ItemID already hangs below TopID, the new link
    // would close a loop. The path length leaves out the case where ItemID is itself the root,
    // with a path of one.
    if (root == TopID && path.size() > 1) {
        Error = QStringLiteral("Work Request %1 is already a child in this tree.\r\rLinkage: %2")
                    .arg(ItemID)
                    .arg(path.join(QStringLiteral("->")));
    }
}

namespace {

// The numbers of a pair's IDs; false with the refusal's caption and text.
bool pairNumbers(const QString& ID, const QString& OtherID, int& a, int& b, QString& caption, QString& text)
{
    caption = QStringLiteral("Cannot Relate");
    if (!requestNumber(ID, a)) {
        text = QStringLiteral("Cannot relate items.\r\"%1\" is not a valid work request ID.").arg(ID);
        return false;
    }
    if (!requestNumber(OtherID, b)) {
        text = QStringLiteral("Cannot relate items.\r\"%1\" is not a valid work request ID.").arg(OtherID);
        return false;
    }
    if (a == b) {
        text = QStringLiteral("Cannot relate an item to itself.");
        return false;
    }
    return true;
}

} // namespace

bool TWorkData::AddRelationship(const QString& ID, const QString& OtherID, int Kind)
{
    int a = 0;
    int b = 0;
    QString caption;
    QString text;
    if (!pairNumbers(ID, OtherID, a, b, caption, text)) {
        ShowMsgBox(caption, text, mtError, 0, mbOK);
        return false;
    }
    // Any kind other than 1 or 2 is written as a peer relation.
    return writePair(a, b, Kind == 1 || Kind == 2 ? Kind : 0);
}

// For a caller that has its own transaction: it goes straight to the rows and takes no turn,
// commits nothing, shows no message and tells no view. A refusal comes back in Caption and Text.
bool TWorkData::AddRelationshipIn(const QString& ID, const QString& OtherID, int Kind, QString& Caption,
                                  QString& Text)
{
    int a = 0;
    int b = 0;
    if (!pairNumbers(ID, OtherID, a, b, Caption, Text)) {
        return false;
    }
    return writePairRows(a, b, Kind == 1 || Kind == 2 ? Kind : 0, Caption, Text);
}

bool TWorkData::writePair(int A, int B, int Kind)
{
    TDatabase& db = *TabRelated.Database();
    QString caption;
    QString text;
    bool written = false;
    {
        // Another program's pair written between our checks and our writes
        // could give a request two parents or close a loop: the writers take
        // turns, and the checks run inside the transaction that writes.
        TRelationTurn turn(db);
        // Declared after the turn and so destroyed before it: the transaction is over by the time
        // the next writer can get in.
        kest::db::Savepoint transaction(db.connection());
        written = writePairRows(A, B, Kind, caption, text);
        // After a refusal no row has been written, so the commit keeps nothing. An exception skips
        // it.
        transaction.commit();
    }
    // Messages wait until the block has ended. A box left open inside it would hold the turn, and
    // other writers give up after about two seconds.
    ChangeHist.ShowLogError();
    if (!written) {
        ShowMsgBox(caption, text, mtError, 0, mbOK);
        return false;
    }
    tellViews();
    return true;
}

// Checks and writes one pair, and expects the caller to hold the turn and the transaction. False
// means a refusal, with its caption and text set and no row written; a fault in the database
// throws.
bool TWorkData::writePairRows(int A, int B, int Kind, QString& Caption, QString& Text)
{
    {
        TQuery exists;
        exists.SetDatabaseName(LogDatabaseName);
        exists.SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID").arg(tblLog, fld_ID));
        exists.ParamByName(QStringLiteral("ID")).SetValue(B);
        exists.Open();
        if (exists.Fields(0)->AsInteger() == 0) {
            Caption = QStringLiteral("Not Found");
            Text = QStringLiteral("Cannot relate items.\rRecord does not exist: %1.").arg(B);
            return false;
        }
    }
    // A relation that is there already needs no checks: only a missing
    // half of its pair is written.
    QString reason;
    const bool check = !hasRow(A, Kind, B);
    if (check && Kind == 1) {
        // Kind 1 makes B the parent of A, so A must not have one yet. A is then the root of its
        // own tree, and a loop can arise only if B's root is A.
        if (HasRelations(A, 1)) {
            reason = QStringLiteral("Work Request %1 already has a parent.").arg(A);
        } else {
            CheckTreeLink(A, B, reason);
        }
    } else if (check && Kind == 2) {
        // The same checks with the roles changed: Kind 2 makes A the parent of B.
        if (HasRelations(B, 1)) {
            reason = QStringLiteral("Work Request %1 already has a parent.").arg(B);
        } else {
            CheckTreeLink(B, A, reason);
        }
    }
    if (!reason.isEmpty()) {
        Caption = QStringLiteral("Cannot Relate");
        Text = QStringLiteral("Cannot relate items.\r") + reason;
        return false;
    }
    if (!TabRelated.Active()) {
        TabRelated.Open();
    }
    // A range left on the table would hide rows outside it from FindKey, and the refresh brings in
    // what other programs wrote.
    TabRelated.CancelRange();
    TabRelated.Refresh();
    // For A = 5, B = 9 and Kind = 1 the rows are (5, 1, 9) and (9, 2, 5). A row that is there
    // already is passed over in the loop.
    const struct { int id, kind, other; } rows[] = {{A, Kind, B}, {B, reverseKind(Kind), A}};
    try {
        for (const auto& row : rows) {
            if (TabRelated.FindKey({row.id, row.kind, row.other})) {
                continue;
            }
            TabRelated.Insert();
            TabRelated.FieldByName(fld_ID)->SetAsInteger(row.id);
            TabRelated.FieldByName(fld_OTHER_ID)->SetAsInteger(row.other);
            if (TField* relation = TabRelated.FindField(fld_Relation)) {
                relation->SetAsInteger(row.kind);
            }
            ChangeHist.LoginId = programState().LoginInfo.UserID;
            ChangeHist.PostWithHistory(TabRelated, row.id, {}, HistoryPrefix(tblLogRel));
        }
    } catch (...) {
        // The unfinished insert is dropped before the table closes, and the exception goes on so
        // that the caller does not reach its commit.
        if (TabRelated.State() != dsBrowse) {
            TabRelated.Cancel();
        }
        TabRelated.Close();
        throw;
    }
    TabRelated.Close();
    return true;
}

bool TWorkData::DeleteRelationship(const QString& ID, const QString& OtherID, int Kind)
{
    int a = 0;
    int b = 0;
    if (OtherID.trimmed().isEmpty()) {
        QApplication::beep();
        return false;
    }
    if (Kind < 0 || Kind > 2) {
        return false;
    }
    if (!requestNumber(ID, a) || !requestNumber(OtherID, b)) {
        // The message names ID when that is the bad one, and OtherID only when ID is a number.
        ShowMsgBox(QStringLiteral("Cannot Delete Relationship"),
                   QStringLiteral("\"%1\" is not a valid work request ID.").arg(requestNumber(ID, a) ? OtherID : ID),
                   mtError, 0, mbOK);
        return false;
    }
    const QString question = Kind == 0 ? QStringLiteral("Delete peer relationship?")
                                       : QStringLiteral("Delete parent / child relationship?");
    // Asked before the turn is taken, so that a user who thinks it over does not keep other
    // writers waiting.
    if (ShowMsgBox(QStringLiteral("Confirm Delete Relationship"), question, mtConfirmation, 0, mbYes | mbNo) !=
        kest::IdYes) {
        return false;
    }
    TDatabase& db = *TabRelated.Database();
    bool deleted = false;
    {
        TRelationTurn turn(db);
        kest::db::Savepoint transaction(db.connection());
        if (!TabRelated.Active()) {
            TabRelated.Open();
        }
        // Both halves go in one transaction. A missing half is skipped, so a pair of which only
        // one row is left can still be removed, and the result is true when at least one row went.
        const struct { int id, kind, other; } rows[] = {{a, Kind, b}, {b, reverseKind(Kind), a}};
        try {
            for (const auto& row : rows) {
                TabRelated.CancelRange();
                TabRelated.Refresh();
                if (!TabRelated.FindKey({row.id, row.kind, row.other})) {
                    continue;
                }
                ChangeHist.LoginId = programState().LoginInfo.UserID;
                ChangeHist.DeleteWithHistory(TabRelated, row.id, HistoryPrefix(tblLogRel));
                deleted = true;
            }
            transaction.commit();
        } catch (...) {
            TabRelated.Close();
            throw;
        }
        TabRelated.Close();
    }
    ChangeHist.ShowLogError();
    if (deleted) {
        tellViews();
    }
    return deleted;
}

// ---------------------------------------------------------------- connected users

qint64 TWorkData::presenceKey(const QString& netName, const QString& userID)
{
    // The key is a 32-bit FNV-1a hash of both names in upper case, so it does not depend on case.
    // The tab keeps AB with C apart from A with BC. Each program must work out the same key for a
    // row, or trying another program's lock would tell nothing.
    const QByteArray text = (netName.toUpper() + QLatin1Char('\t') + userID.toUpper()).toUtf8();
    quint32 h = 2166136261u;
    for (const char ch : text) {
        h = (h ^ quint8(ch)) * 16777619u;
    }
    // The remainder is at most 0x3ffffeff, which puts the keys between 0x40000000 and 0x7ffffeff.
    return PresenceKeyBase + qint64(h % quint32(PresenceKeyBase - 0x100));
}

void TWorkData::AddToCounter(const QString& FieldName, int Delta)
{
    TField* f = TabInfo.FieldByName(FieldName);
    // The record must already be in edit or insert state. The sum stops at zero: 0 with a Delta of
    // -1 stays 0.
    f->SetAsInteger(std::max(0, f->AsInteger() + Delta));
}

void TWorkData::ConnectUser()
{
    if (!ConnectedUserID.isEmpty()) {
        // One program counts as one connected user, so the user before is signed off first. That
        // call closes both tables, which is why they are opened after it.
        DisconnectUser(ConnectedUserID);
    }
    if (!OpenIfPossible(TabInfo)) {
        return;
    }
    const QString userID = programState().LoginInfo.UserID;
    const QString netName = programState().LoginInfo.NetUserName;
    try {
        if (TabInfo.FindKey({userID})) {
            TabInfo.Edit();
        } else {
            TabInfo.Insert();
            TabInfo.Fields(0)->SetAsString(userID);
            TabInfo.Fields(1)->SetAsString(netName);
        }
        TabInfo.FieldByName(fldConnected)->SetAsInteger(1);
        // The old connection time moves to the last-connection field before the next line
        // overwrites it.
        TabInfo.FieldByName(fldConn_last)->SetValue(TabInfo.FieldByName(fldConn_Time)->Value());
        TabInfo.FieldByName(fldConn_Time)->SetValue(kest::now());
        AddToCounter(fldConnects, 1);
        TabInfo.Post();
        ConnectedUserID = userID;
    } catch (const std::exception&) {
        // Connection statistics never stop a log-in.
        if (TabInfo.State() != dsBrowse && TabInfo.Active()) {
            TabInfo.Cancel();
        }
    }
    try {
        if (OpenIfPossible(TabLogin)) {
            if (TabLogin.FindKey({netName, userID})) {
                TabLogin.Edit();
            } else {
                TabLogin.Insert();
                TabLogin.Fields(0)->SetAsString(netName);
                TabLogin.Fields(1)->SetAsString(userID);
            }
            TabLogin.FieldByName(fldConn_Time)->SetValue(kest::now());
            TabLogin.Post();
            // The row counts as live while this lock lives: it goes with the
            // program, however the program ends.
            presence_ = TabLogin.Database()->openTableLocks(tblLogin, false);
            // The lock is taken once the row is posted. It belongs to presence_, an object apart
            // from the table, which is still there after TabLogin closes below.
            presence_->lockRow(presenceKey(netName, userID));
        }
    } catch (const std::exception&) {
        // The same user of the same network name in a second program holds
        // the row's lock already: the row is live either way.
        if (TabLogin.State() != dsBrowse && TabLogin.Active()) {
            TabLogin.Cancel();
        }
    }
    TabLogin.Close();
    TabInfo.Close();
}

void TWorkData::DisconnectUser(const QString& UserID)
{
    if (UserID.isEmpty() || !OpenIfPossible(TabInfo)) {
        return;
    }
    // Signing off some other user must not drop the lock that marks this program's own user as
    // live.
    if (UserID.compare(ConnectedUserID, Qt::CaseInsensitive) == 0) {
        presence_.reset();
    }
    try {
        if (TabInfo.FindKey({UserID})) {
            TabInfo.Edit();
            TabInfo.FieldByName(fldConnected)->SetAsInteger(0);
            TabInfo.Post();
        }
    } catch (const std::exception&) {
        if (TabInfo.State() != dsBrowse && TabInfo.Active()) {
            TabInfo.Cancel();
        }
    }
    try {
        // The row's key is the network name with the user ID, so the same user's row under another
        // network name stays.
        if (OpenIfPossible(TabLogin) && TabLogin.FindKey({programState().LoginInfo.NetUserName, UserID})) {
            TabLogin.Delete();
        }
    } catch (const std::exception&) {
        // Disconnecting never reports; the row's lock is gone already.
    }
    TabLogin.Close();
    TabInfo.Close();
}

void TWorkData::GetActiveUsers(QStringList& List)
{
    List.clear();
    if (!OpenIfPossible(TabLogin)) {
        return;
    }
    TDatabase& db = *TabLogin.Database();
    // Trying a row's lock tells whether the program that wrote the row still
    // runs: a live program holds it, a crashed one took it along.
    const std::unique_ptr<kest::db::RecordLocks> probe = db.openTableLocks(tblLogin, false);
    QSet<QString> listed;
    try {
        for (TabLogin.First(); !TabLogin.Eof(); TabLogin.Next()) {
            const QString netName = TabLogin.Fields(0)->AsString();
            const QString userID = TabLogin.Fields(1)->AsString();
            // This program's own row counts as live by its presence lock object, without trying
            // the lock.
            bool live = presence_ && netName.compare(programState().LoginInfo.NetUserName, Qt::CaseInsensitive) == 0
                && userID.compare(ConnectedUserID, Qt::CaseInsensitive) == 0;
            if (!live) {
                try {
                    // Getting the lock means that nobody holds it, so the row is dead and is left
                    // out. Only RecordLocked marks it live; other errors end the listing.
                    probe->lockRow(presenceKey(netName, userID));
                } catch (const EDBEngineError& e) {
                    if (e.ErrorCode() != kest::db::errc::RecordLocked) {
                        throw;
                    }
                    live = true;
                }
            }
            if (!live) {
                continue;
            }
            const QDateTime when = TabLogin.FieldByName(fldConn_Time)->AsDateTime();
            // An entry reads user=network name=time, with the time left empty when the field holds
            // no valid one.
            List.append(userID + QLatin1Char('=') + netName + QLatin1Char('=') +
                        (when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString()));
            listed.insert(netName.toUpper());
        }
        for (const kest::db::SessionInfo& session : db.ConnectedSessions()) {
            const QString name = session.user.toUpper();
            if (!listed.contains(name)) {
                // The backslashes keep the question marks and the equals sign from being read as a
                // trigraph.
                List.append(QStringLiteral("\?\?\?=") + name + QLatin1Char('='));
                listed.insert(name);
            }
        }
    } catch (...) {
        // The locks won on dead rows are given back on both ways out. Kept, they would make those
        // rows look live to the next program that tries them.
        probe->unlockAll();
        TabLogin.Close();
        throw;
    }
    probe->unlockAll();
    TabLogin.Close();
    List.sort();
}

// ---------------------------------------------------------------- plain routines

QString HistoryPrefix(const QString& TableName)
{
    const QFileInfo info(TableName);
    // A name with a file suffix becomes its base name with one capital: LOGREL.DB gives Logrel. A
    // name without a suffix is returned unchanged.
    if (info.suffix().isEmpty()) {
        return TableName;
    }
    const QString base = info.completeBaseName().toLower();
    return base.isEmpty() ? base : base.left(1).toUpper() + base.mid(1);
}

// Turns every failure to open or refresh into false, so the connection routines can pass over a
// table that is missing or out of reach. A table that is already open is refreshed and stays open.
bool OpenIfPossible(TTable& Table)
{
    if (Table.DatabaseName().isEmpty()) {
        return false;
    }
    try {
        if (Table.Active()) {
            Table.Refresh();
            return true;
        }
        Table.Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
