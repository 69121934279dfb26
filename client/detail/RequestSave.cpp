/*
 * Carries a work request through entry, checking, saving and recovery from failed saves, mostly as
 * handlers on the window's request table. A post runs beforePost, which checks and stamps the
 * record and opens a transaction. TabLogAfterPost then adds the history and any pending relation
 * to that same transaction and commits it. TabLogPostError either retries within limits or ends
 * the attempt. The flags restoring_ and rebasing_ silence handlers while the code itself cancels
 * or reopens an edit, and BindEvents has to run before any of this takes effect.
 */
#include "RequestSave.h"

#include "client/app/Shell.h"
#include "client/app/ClientSeams.h"
#include "client/app/WorkData.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/views/FilterTable.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Savepoint.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QSet>

namespace errc = kest::db::errc;

namespace {

const QString SavingText = QStringLiteral("Saving...");

// Tells whether requests are numbered here. With any other type of first field no ID is assigned
// before the post, and a post error simply ends the transaction.
bool isIntegerField(const TField* f)
{
    const TFieldType t = f->DataType();
    return t == ftInteger || t == ftSmallint || t == ftWord || t == ftAutoInc;
}

// One value of the work-request table read fresh (inside the saving
// transaction it sees what that transaction sees).
QVariant requestValue(const QString& databaseName, int id, const QString& field, bool& found)
{
    TQuery q;
    q.SetDatabaseName(databaseName);
    q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(field, tblLog, fld_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(id);
    q.Open();
    found = !q.Eof();
    return found ? q.Fields(0)->Value() : QVariant();
}

int highestID(const QString& databaseName)
{
    TQuery q;
    q.SetDatabaseName(databaseName);
    q.SetSQL(QStringLiteral("SELECT MAX(%1) FROM %2").arg(fld_ID, tblLog));
    q.Open();
    // MAX returns one row even for an empty table, holding null, so there is a field to read
    // without testing Eof.
    return q.Fields(0)->AsInteger();
}

// Only stored fields: a window may show the discussion markers as
// calculated fields, which follow the stored comments by themselves.
void clearIfThere(TDataSet& ds, const QString& name)
{
    TField* f = ds.FindField(name);
    if (f && f->FieldKind() == fkData) {
        f->Clear();
    }
}

void zeroIfThere(TDataSet& ds, const QString& name)
{
    TField* f = ds.FindField(name);
    if (f && f->FieldKind() == fkData) {
        f->SetAsInteger(0);
    }
}

// Whether the edit changed a stored value. A yes/no field that only went
// from empty to 0 (the flags are zeroed when an edit begins) is no change.
bool recordChanged(TDataSet& ds)
{
    // A new record has no stored values to compare with, so it counts as changed outright.
    if (ds.State() == dsInsert) {
        return true;
    }
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField* f = ds.Fields(i);
        if (f->FieldKind() != fkData) {
            continue;
        }
        const QVariant was = ds.oldFieldValue(*f);
        const QVariant now = f->Value();
        // When just one side is empty, the field is unchanged only if it went from empty to 0 in a
        // small integer field. Empty to 1 is a change, and so is 0 to empty.
        if (now.isValid() == was.isValid() ? kest::db::sameStoredValue(now, was)
                                           : (!was.isValid() && now.toInt() == 0 && f->DataType() == ftSmallint)) {
            continue;
        }
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- plain routines

bool IsClosedStatus(const QString& Status)
{
    // Closed means that the status has Action 1 in the status table. An empty status counts as
    // open, and so does every status while there is no lookup cache.
    if (Status.isEmpty() || !sharedLookupCache()) {
        return false;
    }
    return sharedLookupCache()->GetTableCache(tblStatus)->GetFieldValue(Status, fld_Action, 0).toInt() == 1;
}

QList<int> CollectChildren(int ID)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID AND %4 = 2").arg(fld_OTHER_ID, tblLogRel, fld_ID, fld_Relation));
    QList<int> found;
    QSet<int> seen{ID};
    // The list grows while it is walked, level by level, with -1 standing for the starting
    // request. If 5 has children 6 and 7, and 6 has child 8, the result is 6, 7, 8.
    for (int next = -1; next < int(found.size()); ++next) {
        const int parent = next < 0 ? ID : found.at(next);
        q.Close();
        q.ParamByName(QStringLiteral("ID")).SetValue(parent);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const int child = q.Fields(0)->AsInteger();
            // A request may turn up only once, so a loop back to the start and a child with two
            // parents both end here. This is also what keeps the walk from running forever.
            if (seen.contains(child)) {
                throw ELogicError(QStringLiteral("Links are corrupted.\rDelete the parent relationship for %1").arg(child));
            }
            seen.insert(child);
            found.append(child);
        }
    }
    return found;
}

// Success is judged by the error text alone, and a failure leaves the path empty so that no caller
// works with half a chain.
bool CollectParents(int ID, QStringList& Path, QString& Error)
{
    (void)clientState().WorkData->FindRootItem(ID, &Path, Error);
    if (!Error.isEmpty()) {
        Path.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- set-up

TRequestSave::TRequestSave(TRequestSaveHost& Host, TFilterTable& TabLog, TFilterTable* TabComments)
    : host_(Host), tabLog_(TabLog), tabComments_(TabComments)
{
}

TRequestSave::~TRequestSave() = default;

void TRequestSave::BindEvents()
{
    // The handlers capture this object, so it has to live for as long as the table can fire them.
    tabLog_.BeforeInsert = [this](TDataSet& ds) { ClearOrigValues(ds); };
    tabLog_.AfterInsert = [this](TDataSet& ds) { TabLogAfterInsert(ds); };
    tabLog_.BeforeEdit = [this](TDataSet& ds) { SetOrigValues(ds); };
    tabLog_.AfterEdit = [](TDataSet& ds) { TWorkData::ZeroNullFlags(ds); };
    tabLog_.BeforePost = [this](TDataSet& ds) { TabLogBeforePost(ds); };
    tabLog_.OnPostError = [this](TDataSet& ds, EDatabaseError& e, TDataAction& a) { TabLogPostError(ds, e, a); };
    tabLog_.AfterPost = [this](TDataSet& ds) { TabLogAfterPost(ds); };
    tabLog_.AfterCancel = [this](TDataSet& ds) { TabLogAfterCancel(ds); };
    tabLog_.AfterDelete = [this](TDataSet& ds) { TabLogAfterDelete(ds); };
    tabLog_.AfterOpen = [this](TDataSet& ds) { TabLogAfterOpen(ds); };
    tabLog_.BeforeClose = [this](TDataSet& ds) { TabLogBeforeClose(ds); };
}

// ---------------------------------------------------------------- commands

void TRequestSave::NewRecord()
{
    host_.ShowDescriptionPage();
    // A record already being inserted is kept, along with what has been typed into it.
    if (tabLog_.State() != dsInsert) {
        tabLog_.Insert();
    }
}

void TRequestSave::NewRelated(int Kind)
{
    // ID and title are read first, because after the insert the current record is the new, empty
    // one.
    const QString id = tabLog_.Fields(0)->AsString();
    const QString title = tabLog_.FieldByName(fld_Title)->AsString();
    NewRecord();
    // The relation is noted only after NewRecord. The insert can post an open edit, and
    // TabLogAfterPost would then tie the relation to that edited request and clear it.
    pending_.SourceID = id.left(20);
    pending_.SourceTitle = title;
    pending_.Kind = Kind;
    host_.RefreshDisplay();
}

void TRequestSave::Duplicate1Click(int Tag)
{
    if (tabLog_.State() == dsEdit &&
        ShowMsgBox(QStringLiteral("Save Work Request"),
                   QStringLiteral("Do you want to save the changes made to \r") + host_.Caption() + QLatin1Char('?'),
                   mtConfirmation, 0, mbOK | mbCancel) != kest::IdOk) {
        return;
    }
    const QVariant sourceID = tabLog_.Fields(0)->Value();
    const QString sourceTitle = tabLog_.FieldByName(fld_Title)->AsString();
    // Runs on success and on failure alike, so the display is refreshed even when the copy stops
    // halfway.
    auto finish = [&] {
        if (Tag != -1) {
            pending_.Kind = Tag;
            pending_.SourceTitle = sourceTitle;
        }
        host_.RefreshDisplay();
    };
    try {
        TTable source;
        source.SetDatabaseName(tabLog_.DatabaseName());
        source.SetTableName(tabLog_.TableName());
        source.SetReadOnly(true);
        source.Open();
        // The edit posted by the insert is read back from the table.
        NewRecord();
        if (!source.FindKey({sourceID})) {
            DatabaseError(QStringLiteral("Cannot find work request %1").arg(sourceID.toString()));
        }
        const QSet<QString> skipped{fld_OPEN_DATE.toUpper(), fld_CLOSE_DATE.toUpper(), fld_STATUS.toUpper()};
        // Field 0, the ID, is left out because beforePost assigns it. Dates, status and protected
        // fields keep what the insert gave them.
        for (int i = 1; i < tabLog_.FieldCount(); ++i) {
            TField* f = tabLog_.Fields(i);
            if (f->FieldKind() != fkData || skipped.contains(f->FieldName().toUpper()) ||
                host_.IsFieldProtected(f->FieldName())) {
                continue;
            }
            if (TField* from = source.FindField(f->FieldName())) {
                f->SetValue(from->Value());
            }
        }
        zeroIfThere(tabLog_, fld_Discuss);
        clearIfThere(tabLog_, fld_DISCUSS_BY);
        zeroIfThere(tabLog_, fld_Approved);
        clearIfThere(tabLog_, fld_Approve_By);
        clearIfThere(tabLog_, fld_Discuss_Cmt);
        clearIfThere(tabLog_, fld_Flag_Cmt);
        if (Tag != -1) {
            pending_.SourceID = sourceID.toString().left(20);
        }
        // The copy loop may have brought over the source's author, so the current user is put
        // back. With the description's author emptied, StampMemoAuthor credits the copied text to
        // this user when the record is saved.
        tabLog_.FieldByName(fld_AUTHOR)->SetAsString(programState().LoginInfo.UserID);
        clearIfThere(tabLog_, fld_DESC_AUTHOR);
        clearIfThere(tabLog_, fld_DESC_DATE);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// True only when the post went through and the table is back in browse state. Errors other than an
// abort pass on to the caller.
bool TRequestSave::SaveButtonClick()
{
    if (tabLog_.State() != dsEdit && tabLog_.State() != dsInsert) {
        return false;
    }
    try {
        tabLog_.Post();
    } catch (const EAbort&) {
        // A refused check or an abandoned post has said why.
        return false;
    }
    return tabLog_.State() == dsBrowse;
}

void TRequestSave::CancelButton1Click()
{
    // The state is kept because Cancel changes it and the later branches still need it. Without an
    // open edit there is a beep and no question, but the pending relation is still dropped and the
    // view refreshed.
    const TDataSetState state = tabLog_.State();
    if (state != dsEdit && state != dsInsert) {
        host_.Beep();
    } else if (ShowMsgBox(QStringLiteral("Confirm Cancel Changes"), QStringLiteral("Cancel changes to this record?"),
                          mtConfirmation, 0, mbYes | mbNo) != kest::IdYes) {
        return;
    }
    ClearPendingRelation();
    if (state == dsEdit) {
        if (tabComments_ != nullptr && tabComments_->Active()) {
            tabComments_->Cancel();
        }
        tabLog_.Cancel();
    } else if (state == dsInsert) {
        tabLog_.Cancel();
    }
    host_.RefreshTabCaptions();
    host_.ViewModeSet();
    if (tabLog_.Active()) {
        tabLog_.Refresh();
    }
    tabLog_.ClearCountCache();
    host_.RefreshMarkers();
}

// ---------------------------------------------------------------- new requests and edits

void TRequestSave::ClearOrigValues(TDataSet&)
{
    // restoreEntries reopens the record with restoring_ set. Clearing the original values then
    // would lose what the next try needs for its history.
    if (restoring_) {
        return;
    }
    if (host_.IsShowing()) {
        host_.FocusFieldEditor(fld_Title);
    }
    tabLog_.ClearOrigValues();
}

void TRequestSave::TabLogAfterInsert(TDataSet& DataSet)
{
    // During a restore the user's entries are written back afterwards, so defaults and screen
    // changes are left out.
    if (restoring_) {
        return;
    }
    DataSet.FieldByName(fld_OPEN_DATE)->SetValue(kest::now());
    host_.EnableRecordCommands(false);
    host_.RefreshDisplay();
    DataSet.FieldByName(fld_AUTHOR)->SetAsString(programState().LoginInfo.UserID);
    DataSet.FieldByName(fld_Project)->SetAsString(programState().LoginInfo.DefaultProject);
    zeroIfThere(DataSet, fld_Discuss);
    zeroIfThere(DataSet, fld_Approved);
    host_.MarkConditionalFields();
    TWorkData::ZeroNullFlags(DataSet);
}

void TRequestSave::SetOrigValues(TDataSet& DataSet)
{
    if (restoring_ || tabLog_.OrigValues == nullptr) {
        return;
    }
    // Only fields with a value text get a line: reading an absent one by
    // name gives an empty text, as it should.
    QStringList lines;
    for (const QString& line : clientState().WorkData->ChangeHist.RecordValues(DataSet)) {
        if (!line.endsWith(QLatin1Char('='))) {
            lines.append(line);
        }
    }
    *tabLog_.OrigValues = lines;
}

// ---------------------------------------------------------------- before a post

void TRequestSave::refuse()
{
    // Callers need no return after this, since Abort throws. Everything is undone beforehand
    // because TabLogBeforePost lets an abort through without any clean-up of its own.
    endTransaction(false);
    saving_ = false;
    host_.EndProgress();
    host_.UpdateModeButtons();
    Abort();
}

QString TRequestSave::beforeEditText(const QString& FieldName) const
{
    QString text;
    (void)tabLog_.origValueText(FieldName, text);
    return text;
}

void TRequestSave::TabLogBeforePost(TDataSet& DataSet)
{
    try {
        beforePost(DataSet);
    } catch (const EAbort&) {
        // An abort raised by refuse has already ended the transaction and the progress display;
        // any other exception gets the same clean-up below.
        throw;
    } catch (...) {
        endTransaction(false);
        saving_ = false;
        host_.EndProgress();
        host_.UpdateModeButtons();
        throw;
    }
}

void TRequestSave::beforePost(TDataSet& DataSet)
{
    // Holds which relationship rule applies to this save: -1 none, 0 parents must be open, 1
    // children must be closed. The rule is applied once before the transaction and again inside
    // it.
    relatedCheck_ = -1;
    if (host_.SyncingNoteMarkers()) {
        // The note markers are written as they are: no checks, no stamps.
        beginTransaction();
        return;
    }
    saving_ = true;
    if (DataSet.State() == dsBrowse) {
        return;
    }
    changed_ = false;
    host_.ShowProgress(SavingText);
    QString missingField;
    QString message;
    const bool missing = host_.FindMissingRequired(missingField, message);
    host_.EndProgress();
    if (missing) {
        host_.FocusFieldEditor(missingField);
        ShowMsgBox(QStringLiteral("Required Field"), message, mtError, 0, mbOK);
        refuse();
    }
    if (!host_.ValidateLookupFields()) {
        refuse();
    }

    // One moment serves the whole save, so the open, close, update and memo dates set by it agree
    // exactly.
    stamp_ = kest::now();
    const bool closed = IsClosedStatus(DataSet.FieldByName(fld_STATUS)->AsString());
    TField* closeDate = DataSet.FieldByName(fld_CLOSE_DATE);
    TField* closedBy = DataSet.FieldByName(fld_CLOSED_BY);
    if (closed) {
        // Without the closer field on the form neither the right nor the children are checked, and
        // relatedCheck_ stays at -1, which skips the second check too.
        if (host_.IsFieldOnForm(fld_CLOSED_BY)) {
            // The right is the one the request had: a closer typed into this
            // very edit gives nobody the right to close.
            const QString closer = beforeEditText(fld_CLOSED_BY);
            const bool mayClose = programState().Permissions.Level() >= 1
                || (!closer.isEmpty() && closer.compare(programState().LoginInfo.UserID, Qt::CaseInsensitive) == 0);
            if (!mayClose) {
                // The close date from before the edit tells the cases apart: empty means the
                // request was open and is being closed now, filled means a closed request is being
                // edited.
                if (beforeEditText(fld_CLOSE_DATE).isEmpty()) {
                    ShowMsgBox(QStringLiteral("Cannot Close"),
                               QStringLiteral("You must be the assigned closer or an administrator to close."), mtError,
                               0, mbOK);
                } else {
                    ShowMsgBox(QStringLiteral("Cannot Edit"),
                               QStringLiteral("Only the closer and administrators can edit a closed record."), mtError,
                               0, mbOK);
                }
                refuse();
            }
            relatedCheck_ = 1;
            if (CheckRelatedState(true)) {
                refuse();
            }
        }
        // Only empty fields are filled, so saving a closed request again keeps its first close
        // date and closer.
        if (closeDate->IsNull()) {
            closeDate->SetValue(stamp_);
        }
        if (closedBy->AsString().isEmpty()) {
            closedBy->SetAsString(programState().LoginInfo.UserID);
        }
    } else {
        relatedCheck_ = 0;
        if (CheckRelatedState(false)) {
            refuse();
        }
        if (!closeDate->IsNull()) {
            closeDate->Clear();
        }
    }

    TField* owner = DataSet.FieldByName(fld_OWNER);
    TField* coOwner = DataSet.FieldByName(fld_CO_OWNER);
    // An empty owner never counts as a duplicate, so two empty fields pass. Cancel refuses the
    // save; OK clears the co-owner and goes on.
    if (!owner->AsString().isEmpty() && host_.IsFieldOnForm(fld_CO_OWNER) && coOwner->AsString() == owner->AsString()) {
        host_.EndProgress();
        const QString text = coOwner->DisplayName() + QStringLiteral(" cannot be equal to ") + owner->DisplayName() +
                             QStringLiteral(".\r\rClear '") + coOwner->AsString() + QStringLiteral("' from the ") +
                             coOwner->DisplayName() + QStringLiteral(" field?");
        if (ShowMsgBox(QStringLiteral("Duplicate Assignment"), text, mtConfirmation, 0, mbOK | mbCancel) != kest::IdOk) {
            refuse();
        }
        host_.ShowProgress(SavingText);
        coOwner->Clear();
    }

    // The open date set when the insert began gives way to the moment of saving, so both dates of
    // a new request are equal.
    if (DataSet.State() == dsInsert) {
        DataSet.FieldByName(fld_OPEN_DATE)->SetValue(stamp_);
        DataSet.FieldByName(fld_CREATE_DATE)->SetValue(stamp_);
    }
    // Both memos are stamped in statements of their own: called inside the || chain below, the
    // second would be skipped whenever the first returned true.
    const bool resolution = StampMemoAuthor(*DataSet.FieldByName(fld_Resolution), *DataSet.FieldByName(fld_Res_Author),
                                            *DataSet.FieldByName(fld_Res_Update));
    const bool description = StampMemoAuthor(*DataSet.FieldByName(fld_DESCRIPTION),
                                             *DataSet.FieldByName(fld_DESC_AUTHOR), *DataSet.FieldByName(fld_DESC_DATE));
    changed_ = resolution || description || satelliteChanged_ || recordChanged(DataSet) ||
               (tabComments_ != nullptr && tabComments_->Active() && tabComments_->Modified());
    // A save that changed nothing leaves the last update's date and user alone.
    if (changed_) {
        DataSet.FieldByName(fld_UPDATED)->SetValue(stamp_);
        DataSet.FieldByName(fld_UPDATED_BY)->SetAsString(programState().LoginInfo.UserID);
    }

    beginTransaction();
    // With 412 as the highest stored ID, the new request becomes 413.
    if (DataSet.State() == dsInsert && isIntegerField(DataSet.Fields(0))) {
        // Read inside the transaction: on the standard driver nobody else
        // writes until it ends; on a server a taken ID is retried.
        DataSet.Fields(0)->SetAsInteger(highestID(tabLog_.DatabaseName()) + 1);
    }
    // Another program may have closed a parent or opened a child since the
    // check above: the rule holds for what this transaction stores.
    QString caption;
    QString text;
    if (relatedCheck_ >= 0 && relatedBlock(relatedCheck_ == 1, caption, text)) {
        // The transaction ends before the message box opens, so nothing is held while the user
        // reads.
        endTransaction(false);
        ShowMsgBox(caption, text, mtError, 0, mbOK);
        refuse();
    }
    // A copy of the record as it is about to be posted, stamps included, for restoreEntries to use
    // if the steps after the post fail. Calculated fields get an empty place so that positions
    // match field numbers.
    entered_.clear();
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        entered_.append(DataSet.Fields(i)->Calculated() ? QVariant() : DataSet.Fields(i)->Value());
    }
    enteredState_ = DataSet.State();
}

// Keeps author and date in step with the memo and returns true when it altered them. An emptied
// memo loses both, a memo without an author gets the current user and the save's time, and one
// that already has an author keeps it.
bool TRequestSave::StampMemoAuthor(TField& Memo, TField& AuthorField, TField& DateField)
{
    if (Memo.AsString().isEmpty()) {
        if (AuthorField.AsString().isEmpty()) {
            return false;
        }
        AuthorField.Clear();
        DateField.Clear();
        return true;
    }
    if (!AuthorField.AsString().isEmpty()) {
        return false;
    }
    AuthorField.SetAsString(programState().LoginInfo.UserID);
    DateField.SetValue(stamp_.isValid() ? stamp_ : kest::now());
    return true;
}

bool TRequestSave::CheckRelatedState(bool Closing)
{
    QString caption;
    QString text;
    if (!relatedBlock(Closing, caption, text)) {
        return false;
    }
    ShowMsgBox(caption, text, mtError, 0, mbOK);
    return true;
}

bool TRequestSave::relatedBlock(bool Closing, QString& Caption, QString& Text)
{
    const int id = tabLog_.Fields(0)->AsInteger();
    // A pending relation takes part as if it were stored: a new child of a
    // closed request is refused as much as an old one.
    bool sourceOk = false;
    const int source = pending_.SourceID.toInt(&sourceOk);
    QList<int> related;
    if (Closing) {
        related = CollectChildren(id);
        // Kind 2 makes the source a child of this request, so the source and everything below it
        // must be closed as well.
        if (sourceOk && pending_.Kind == 2) {
            related.append(source);
            related.append(CollectChildren(source));
        }
    } else {
        QStringList path;
        QString error;
        // Kind 1 makes the source the parent, so the chain to check is the source's own.
        const bool chained = sourceOk && pending_.Kind == 1 ? CollectParents(source, path, error)
                                                            : CollectParents(id, path, error);
        if (!chained) {
            Caption = QStringLiteral("Not Found");
            Text = QStringLiteral("Cannot find items parents.\r\r") + error;
            return true;
        }
        // A chain collected for this request ends with the request itself, which is taken off. A
        // chain collected for the source ends with the source, a real parent here, and stays
        // whole.
        if (!(sourceOk && pending_.Kind == 1)) {
            path.removeLast();
        }
        for (const QString& entry : path) {
            related.append(entry.toInt());
        }
    }
    for (const int other : related) {
        if (other == id) {
            continue;
        }
        bool found = false;
        // The status comes from the table, not from the window, so the second call sees what other
        // programs have stored since the first.
        const QString status = requestValue(tabLog_.DatabaseName(), other, fld_STATUS, found).toString();
        if (!found) {
            Caption = QStringLiteral("Not Found");
            Text = QStringLiteral("Cannot find related record: %1.\r\rDelete the relationship before trying to close this item.")
                       .arg(other);
            return true;
        }
        const bool closed = IsClosedStatus(status);
        if (Closing && !closed) {
            Caption = QStringLiteral("Cannot Close");
            Text = QStringLiteral("A Child of this item is open: Work Request %1.\rYou cannot close this item until all "
                                  "child items are closed.")
                       .arg(other);
            return true;
        }
        if (!Closing && closed) {
            Caption = QStringLiteral("Cannot Open");
            Text = QStringLiteral("A Parent of this item is closed: Work Request %1.\rYou must open all Parents of this "
                                  "item before you can\r open the Work Request.")
                       .arg(other);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- the transaction

void TRequestSave::beginTransaction()
{
    // Anything left from an earlier attempt is rolled back first, so two savepoints never overlap.
    endTransaction(false);
    TDatabase& db = *tabLog_.Database();
    // The turn is needed only when a relation will be written, and it is taken before the
    // transaction starts.
    if (pending_.IsSet() && !turn_) {
        turn_ = std::make_unique<TRelationTurn>(db);
    }
    db.connection().releaseStreams();
    transaction_ = std::make_unique<kest::db::Savepoint>(db.connection());
}

void TRequestSave::endTransaction(bool commit)
{
    if (transaction_) {
        // The savepoint moves to a local first. If the commit throws, the member is already empty,
        // and the endTransaction(false) that follows in TabLogAfterPost will not touch it again.
        std::unique_ptr<kest::db::Savepoint> t = std::move(transaction_);
        if (commit) {
            t->commit();
        }
    }
    // Released once the savepoint is gone, the reverse of the order in beginTransaction.
    turn_.reset();
    if (clientState().WorkData) {
        clientState().WorkData->ChangeHist.ShowLogError();
    }
}

void TRequestSave::restoreEntries()
{
    // The record shown is the one posted, which is gone again: show the
    // stored record and give the user's entries back for another try.
    restoring_ = true;
    // The refresh must come after the rollback, which the caller has done, or it would show the
    // record that was just withdrawn. An insert is begun again as an insert, an edit as an edit.
    try {
        tabLog_.Refresh();
        enteredState_ == dsEdit ? tabLog_.Edit() : tabLog_.Insert();
    } catch (...) {
        restoring_ = false;
        throw;
    }
    restoring_ = false;
    for (int i = 0; i < tabLog_.FieldCount() && i < entered_.size(); ++i) {
        TField* f = tabLog_.Fields(i);
        // Only values that differ are written, so fields the user never touched are not set again.
        if (!f->Calculated() && f->Value() != entered_.at(i)) {
            f->SetValue(entered_.at(i));
        }
    }
}

// ---------------------------------------------------------------- post errors

void TRequestSave::TabLogPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action)
{
    // Failing is the default: the error goes on unless a branch below turns it into a silent abort
    // or a retry.
    Action = daFail;
    auto* engine = dynamic_cast<EDBEngineError*>(&E);
    if (!isIntegerField(DataSet.Fields(0)) || engine == nullptr) {
        endTransaction(false);
    } else {
        const int code = engine->ErrorCode();
        if (code == errc::RecordDeleted || code == errc::NoCurrentRecord || code == errc::RecordNotFound ||
            code == errc::DeletedByOtherUser) {
            endTransaction(false);
            ShowMsgBox(QStringLiteral("Record Deleted"), E.Message, mtError, 0, mbOK);
            try {
                DataSet.Cancel();
            } catch (const std::exception&) {
                // The record is gone; the edit has ended all the same.
            }
            Action = daAbort;
        } else if (code == errc::KeyViolation && DataSet.State() == dsInsert) {
            // Only a taken ID is retried, a bounded number of times; the
            // violation of any other unique index is the user's to see.
            TField* idField = DataSet.Fields(0);
            bool taken = false;
            (void)requestValue(tabLog_.DatabaseName(), idField->AsInteger(), fld_ID, taken);
            if (taken && ++idAttempts_ < MaxIDAttempts) {
                // Each try moves upward: if 413 is taken and the highest ID is now 415, the next
                // try is 416. The transaction stays open for the retry.
                idField->SetAsInteger(std::max(idField->AsInteger() + 1, highestID(tabLog_.DatabaseName()) + 1));
                Action = daRetry;
            } else {
                endTransaction(false);
            }
        } else if (code == errc::ChangedByOtherUser && DataSet.State() == dsEdit) {
            // Ended before the question, so no transaction waits for the user's answer.
            endTransaction(false);
            const QString text = E.Message +
                                 QStringLiteral("\r\rIf you save these changes, the other user's changes may be lost."
                                                "\r\rIt is better to cancel your edits and reapply them."
                                                "\r\rWould you like to cancel your changes?");
            const int answer = ShowMsgBox(QStringLiteral("Record Changed"), text, mtError, 0, mbYes | mbNo);
            if (answer == kest::IdYes) {
                DataSet.Cancel();
                // Once the rebases are used up the action stays daFail, and the user sees the
                // error with the edit still open.
                Action = daAbort;
            } else if (++rebases_ <= MaxRebases) {
                // Keep the user's version: the stored record becomes the
                // starting point and only the fields this edit changed are
                // written over it, so the retry does not meet the same change.
                rebaseOnStored(DataSet);
                // The earlier transaction ended before the question, so the retried post needs a
                // new one.
                beginTransaction();
                Action = daRetry;
            }
        } else {
            endTransaction(false);
        }
    }
    // A retry belongs to the same save, so the counters run on and their limits hold across all
    // its tries.
    if (Action != daRetry) {
        saving_ = false;
        idAttempts_ = 0;
        rebases_ = 0;
        host_.EndProgress();
    }
    host_.UpdateModeButtons();
}

void TRequestSave::rebaseOnStored(TDataSet& DataSet)
{
    // The user's changes are collected before Cancel discards them. If the user changed the title
    // while someone else changed the owner, only the title is written back, and the other user's
    // owner survives.
    QList<QPair<int, QVariant>> mine;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        if (f->FieldKind() != fkData) {
            continue;
        }
        const QVariant was = DataSet.oldFieldValue(*f);
        const QVariant now = f->Value();
        if (!kest::db::sameStoredValue(now, was)) {
            mine.append({i, now});
        }
    }
    // Tells TabLogAfterCancel that this cancel is internal, so satelliteChanged_ and the note
    // markers are not reset in the middle of a save.
    rebasing_ = true;
    try {
        DataSet.Cancel();
    } catch (...) {
        rebasing_ = false;
        throw;
    }
    rebasing_ = false;
    // The edit starts again from the stored record: the before-edit values
    // are the other user's, so the history shows only this user's change.
    DataSet.Edit();
    for (const auto& [index, value] : mine) {
        DataSet.Fields(index)->SetValue(value);
    }
}

// ---------------------------------------------------------------- after a post

void TRequestSave::TabLogAfterPost(TDataSet& DataSet)
{
    idAttempts_ = 0;
    rebases_ = 0;
    QString refusalCaption;
    QString refusalText;
    bool related = false;
    try {
        // Makes sure the history and the relation are written inside a transaction even if none is
        // open at this point.
        if (!transaction_) {
            beginTransaction();
        }
        const int id = DataSet.Fields(0)->AsInteger();
        const QStringList none;
        clientState().WorkData->LogChange(id, tabLog_.OrigValues ? tabLog_.OrigValues.get() : &none, false,
                                          QStringLiteral("Log"), DataSet);
        if (pending_.IsSet()) {
            // A refusal comes back as false with its texts and does not undo the save: the request
            // and its history are still committed.
            related = clientState().WorkData->AddRelationshipIn(QString::number(id), pending_.SourceID, pending_.Kind,
                                                                refusalCaption, refusalText);
        }
        endTransaction(true);
    } catch (...) {
        // Rolling back comes first because restoreEntries reads the stored record. The user is
        // then back in the edit with the entries intact.
        endTransaction(false);
        saving_ = false;
        host_.EndProgress();
        restoreEntries();
        host_.UpdateModeButtons();
        throw;
    }
    if (pending_.IsSet()) {
        if (related) {
            host_.ReloadRelatedPage();
        } else {
            // Shown only after the commit, so the message does not hold the transaction open.
            ShowMsgBox(refusalCaption, refusalText, mtError, 0, mbOK);
        }
        // Dropped whether it was stored or refused, so that the next save does not try it again.
        ClearPendingRelation();
    }
    satelliteChanged_ = false;
    saving_ = false;
    host_.EndProgress();
    host_.RefreshMarkers();
    host_.RefreshDisplay();
    tabLog_.ClearCountCache();
    tellShell(related);
    host_.CheckNotifications();
}

// ---------------------------------------------------------------- other events

void TRequestSave::TabLogAfterCancel(TDataSet&)
{
    if (rebasing_) {
        return;
    }
    host_.SyncNoteMarkers();
    satelliteChanged_ = false;
    host_.RefreshDisplay();
}

void TRequestSave::TabLogAfterDelete(TDataSet&)
{
    // TRequestDelete::Run also reaches this handler, calling it directly after deleting through
    // its own tables.
    tabLog_.RecordsChanged = true;
    host_.RefreshDisplay();
    tabLog_.ClearCountCache();
    tellShell(false);
}

void TRequestSave::tellShell(bool RelationsChanged)
{
    if (kest::TShell* shell = kest::currentShell()) {
        shell->OwnRequestChanged(RelationsChanged);
    }
}

void TRequestSave::TabLogAfterOpen(TDataSet& DataSet)
{
    // The window numbers new requests itself.
    DataSet.Fields(0)->SetRequired(false);
    // Every field is made visible first and the totals are hidden afterwards; a field this table
    // does not have is skipped.
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        DataSet.Fields(i)->SetVisible(true);
    }
    for (const QString* name : {&fld_ROOT, &fld_Children, &fld_Tot_Est_Effort, &fld_Tot_Act_Effort, &fld_Tot_Rem_Effort,
                                &fld_Rem_Effort}) {
        if (TField* f = DataSet.FindField(*name)) {
            f->SetVisible(false);
        }
    }
    if (DataSet.State() == dsBrowse && !tabLog_.isSQLBased()) {
        tabLog_.Refresh();
        tabLog_.ClearCountCache();
    } else if (DataSet.State() == dsBrowse) {
        // The first record was read, and its calculated fields worked out,
        // while the fields were still hidden (Days Open stayed blank).
        DataSet.RecalculateFields();
    }
    DataSet.AfterEdit = [](TDataSet& ds) { TWorkData::ZeroNullFlags(ds); };
}

void TRequestSave::TabLogBeforeClose(TDataSet&)
{
    // This runs while the table is still open, so the viewers go before the records they show.
    host_.FreeMemoViewers();
}
