#pragma once
// The save rules of the detail window: starting a new request (plain, as a
// relative, as a duplicate), the values a new request starts with, the
// values before an edit, the ordered checks and stamps before a post, new
// IDs, answers to post errors, and what follows a post or a cancel. A plain
// class bound to the window's TabLog; it reaches the window only through
// TRequestSaveHost, so it is tested without widgets. A stored or deleted
// request is told to the shell's change poll (kest::TShell), which tells
// the views and the window itself.
//
//     TRequestSave save(host, TabLog, &TabComments);
//     save.BindEvents();          // TabLog's events now run the rules
//
// A post is one transaction: the record, its change row and a pending
// relationship are stored together or not at all.

#include "PendingRelation.h"
#include "platform/db/DBTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class EDatabaseError;
class TDataSet;
class TField;
class TFilterTable;
class TRelationTurn;

namespace kest::db {
class Savepoint;
}

// What the save rules ask of the detail window.
class TRequestSaveHost {
public:
    virtual ~TRequestSaveHost() = default;

    // Whether the window is on the screen (focus moves only then).
    virtual bool IsShowing() const = 0;
    // Focuses the editor of a field of TabLog (a lookup combo is repainted too).
    virtual void FocusFieldEditor(const QString& FieldName) = 0;
    // Whether the field is placed on the work-request form.
    virtual bool IsFieldOnForm(const QString& FieldName) const = 0;
    // Whether the field rules protect the field from the logged-in user.
    virtual bool IsFieldProtected(const QString& FieldName) const = 0;
    // The first required field left empty (field rules): true with its
    // name and the rule's message.
    virtual bool FindMissingRequired(QString& FieldName, QString& Message) = 0;
    // Checks the typed values of the lookup combos; false when one stays
    // refused (the window has shown why and dropped that combo's list).
    virtual bool ValidateLookupFields() = 0;
    // Lets the field rules mark the conditionally required fields.
    virtual void MarkConditionalFields() = 0;

    // Status-bar progress with a text ("Saving..."), and its end.
    virtual void ShowProgress(const QString& Text) = 0;
    virtual void EndProgress() = 0;
    // The New/Edit/Save buttons show TabLog's mode.
    virtual void UpdateModeButtons() = 0;
    // The browse mode of the window (EndFormEdit, "View", view colours).
    virtual void ViewModeSet() = 0;
    // Turns to the Description page.
    virtual void ShowDescriptionPage() = 0;
    // Notes, relationships, attachments, flags, printing and mail on or off.
    virtual void EnableRecordCommands(bool Enabled) = 0;
    // Caption, page captions and status markers of the shown record; the
    // caption names the pending relation's source when there is one.
    virtual void RefreshDisplay() = 0;
    virtual void RefreshTabCaptions() = 0;
    // The window's caption as shown now.
    virtual QString Caption() const = 0;
    // The flag status, the Days Open hint and the clear-marker button.
    virtual void RefreshMarkers() = 0;
    // Reloads the Related page.
    virtual void ReloadRelatedPage() = 0;
    // The note markers follow the notes (Part of the notes rules); the
    // window tells whether such a synchronisation is running now.
    virtual void SyncNoteMarkers() = 0;
    virtual bool SyncingNoteMarkers() const = 0;
    // Checks the notification rules for the saved request.
    virtual void CheckNotifications() = 0;
    // Frees the memo viewers that are visible.
    virtual void FreeMemoViewers() = 0;
    virtual void Beep() = 0;
};

class TRequestSave {
public:
    // TabComments (the notes, may be none) is cancelled with TabLog.
    TRequestSave(TRequestSaveHost& Host, TFilterTable& TabLog, TFilterTable* TabComments);
    ~TRequestSave();
    TRequestSave(const TRequestSave&) = delete;
    TRequestSave& operator=(const TRequestSave&) = delete;

    // Sets TabLog's events to the handlers below (AfterEdit: ZeroNullFlags).
    void BindEvents();

    // ---- commands ----
    // Turns to the Description page and inserts unless already inserting.
    void NewRecord();
    // A new request related to the shown one: Kind 0 peer, 1 child, 2 parent.
    void NewRelated(int Kind);
    // A copy of the shown request; Tag -1 plain, else the relation's kind.
    void Duplicate1Click(int Tag);
    // Posts a pending edit or insert; true when TabLog browses afterwards.
    bool SaveButtonClick();
    // Asks, then cancels the edit or insert; a beep when there is none.
    void CancelButton1Click();

    // ---- TabLog's events ----
    void ClearOrigValues(TDataSet& DataSet);          // BeforeInsert
    void TabLogAfterInsert(TDataSet& DataSet);
    void SetOrigValues(TDataSet& DataSet);            // BeforeEdit
    void TabLogBeforePost(TDataSet& DataSet);
    void TabLogPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);
    void TabLogAfterPost(TDataSet& DataSet);
    void TabLogAfterCancel(TDataSet& DataSet);
    void TabLogAfterDelete(TDataSet& DataSet);
    void TabLogAfterOpen(TDataSet& DataSet);
    void TabLogBeforeClose(TDataSet& DataSet);

    // True (after its box) when the parent/child rule blocks the post:
    // closing with a descendant open, or open under a closed ancestor.
    bool CheckRelatedState(bool Closing);
    // Stamps the first writer of a memo, or removes the stamp of an emptied
    // one; true when it changed the author or date.
    bool StampMemoAuthor(TField& Memo, TField& AuthorField, TField& DateField);

    // ---- state ----
    const TPendingRelation& PendingRelation() const { return pending_; }
    void ClearPendingRelation() { pending_ = TPendingRelation(); }
    // Set while a post runs its checks and writes.
    bool Saving() const { return saving_; }
    // A note, attachment or relationship row of the request was posted or
    // deleted (the satellite tables' changed marks); cleared by a save or cancel.
    void NoteSatelliteChange() { satelliteChanged_ = true; }
    bool SatelliteChanged() const { return satelliteChanged_; }

    // How many times a new request's post may meet a taken ID.
    static constexpr int MaxIDAttempts = 50;
    // How many times one post may be rebased on another user's change.
    static constexpr int MaxRebases = 3;

private:
    void beforePost(TDataSet& DataSet);
    // Ends the progress, shows the mode and aborts the post silently.
    [[noreturn]] void refuse();
    // The field's text in the before-edit values (empty when it had none).
    QString beforeEditText(const QString& FieldName) const;
    // CheckRelatedState without the box: its caption and text.
    bool relatedBlock(bool Closing, QString& Caption, QString& Text);
    void beginTransaction();
    void endTransaction(bool commit);
    void restoreEntries();
    // Starts the edit again from the stored record, keeping the fields
    // this edit changed.
    void rebaseOnStored(TDataSet& DataSet);
    // Tells the shell's change poll of the window's own stored or deleted
    // request; nothing without a shell.
    void tellShell(bool RelationsChanged);

    TRequestSaveHost& host_;
    TFilterTable& tabLog_;
    TFilterTable* tabComments_;
    TPendingRelation pending_;
    bool saving_ = false;
    bool changed_ = false;
    bool satelliteChanged_ = false;
    bool restoring_ = false;
    bool rebasing_ = false;
    int relatedCheck_ = -1;   // the rule checked before this post: -1 none, 0 open, 1 closing
    int idAttempts_ = 0;
    int rebases_ = 0;
    QDateTime stamp_;
    // The values the post stores, kept to give them back when it fails.
    QVector<QVariant> entered_;
    int enteredState_ = 0;
    std::unique_ptr<TRelationTurn> turn_;
    std::unique_ptr<kest::db::Savepoint> transaction_;
};

// ---- the project tree over LogRel ----
// Every descendant of ID (children, their children, ...), nearest first,
// without ID itself. ELogicError "Links are corrupted..." on a loop.
QList<int> CollectChildren(int ID);
// The parent chain of ID, root first, ID last (FindRootItem's path); false
// with Error when a request on the way has more than one parent.
bool CollectParents(int ID, QStringList& Path, QString& Error);
// Whether a status means closed: its "_Action" in the lookup table Status is 1.
bool IsClosedStatus(const QString& Status);
