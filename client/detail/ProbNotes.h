#pragma once
// The Notes page of the detail window: the note tabs, adding and deleting
// notes, the discuss and flag commands, the clear-marker button, and the
// synchronisation that keeps the request's marker fields pointing at the
// notes that carry the markers. Its decisions are in NoteRules; this class
// wires them to the window's tables and controls.
//
//     form.Notes = std::make_unique<TProbNotes>(form);   // before TabComments opens

#include "client/app/NoteRules.h"

#include <QList>
#include <memory>

class TDataSet;
class TExtTabControl;
class TProbForm;
class TQuorUniqueID;
struct TAttentionContext;

class TProbNotes {
public:
    // Numbers TabComments, builds the tab row, binds the note commands and
    // the notes table's events.
    explicit TProbNotes(TProbForm& Form);
    ~TProbNotes();
    TProbNotes(const TProbNotes&) = delete;
    TProbNotes& operator=(const TProbNotes&) = delete;

    TExtTabControl* Comtab = nullptr;
    // Gives new notes the request's lowest note ID minus 1.
    std::unique_ptr<TQuorUniqueID> CmtUniqueID;

    // ---- commands ----
    void AddComment();
    void DeleteMemoButtonClick();
    void ClearMarkButtonClick();
    void DiscussBtnClick();
    void FlagButtonClick();
    // Shows the note NoteID (negative) on the Notes page.
    void GotoNote(int NoteID);
    void UpdateClearMarkButton();

    // Posts a note being entered or edited together with its history; a
    // note posted with empty text is deleted again. False when there was
    // nothing to post.
    bool PostPendingNote();
    // After the note PostedID was posted: removes it when its text is empty.
    void SatelliteAfterPost(TDataSet& DataSet, int PostedID);
    // Deletes the current note with its history; a refused request post
    // on the way aborts (EAbort) and deletes nothing.
    void DeleteNote();

    // ---- markers ----
    void SyncNoteMarkers();
    bool Syncing() const { return syncing_; }

    // ---- display ----
    // Rebuilds the tabs and selects the current note's.
    void RefreshNoteTabs();
    void ComtabChange(int NewTab);
    // Tab Index's width: narrow for a tab that shows only a marker image.
    void ComtabMeasureTab(int Index, int& TabWidth) const;
    // Turns to the tab of scroll position ScrollPos (held to the tabs
    // there are), moving the notes table as a tab change does.
    void comsbScroll(int ScrollPos);
    // The request's notes, newest first (the note list).
    QList<kest::notes::TNoteRow> NoteList() const;
    // The images of the tabs as last built.
    const QList<kest::notes::TNoteTab>& Tabs() const { return tabs_; }

    // ---- the notes table's events ----
    void TabCommentsNewRecord(TDataSet& DataSet);
    void TabCommentsBeforePost(TDataSet& DataSet);
    void TabCommentsBeforeDelete(TDataSet& DataSet);
    void DatacommentsStateChange();

private:
    TAttentionContext attentionContext();
    void ensureRequestEditing();
    void clearDiscussMarker();
    int requestInt(const QString& Field) const;
    int currentNoteID() const;
    void buildTabRow();

    TProbForm& form_;
    QList<kest::notes::TNoteTab> tabs_;
    int shownTab_ = -1;
    bool rebuilding_ = false;
    bool syncing_ = false;
};
