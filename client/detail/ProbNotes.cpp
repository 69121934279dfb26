/*
 * Keeps the notes table of the shown request, the row of tabs for its notes and the request's
 * pointers to its discuss and flag notes in step. Adding, discussing and flagging first put the
 * request into edit, then post the note in progress, and only then append a note or open a dialog.
 * Posting and deleting go through WorkData and are reported to SaveRules; after a delete,
 * SyncNoteMarkers compares the pointers with the notes that are left. The tabs run opposite to the
 * table, so a tab change becomes a cursor move with the sign turned round.
 */
#include "client/detail/ProbNotes.h"

#include "client/app/EditUtil.h"
#include "client/app/ThemeGlyph.h"
#include "client/app/WorkData.h"
#include "client/detail/ProbForm.h"
#include "client/detail/ProbMenus.h"
#include "client/dialogs/AttentionForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/tabs/ExtPageControl.h"
#include "controls/tabs/ExtTabControl.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorUniqueID.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QAction>
#include <QBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTabBar>

using namespace kest::notes;

namespace {

bool isEditing(const TDataSet& ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// Reads a number without failing: a closed table, a missing field and a null value all give 0.
// Callers compare note IDs with the result, so 0 has to mean no note; real notes have negative
// IDs.
int intOf(const TDataSet& ds, const QString& Field)
{
    TField* f = ds.Active() ? ds.FindField(Field) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// Writes a marker field the table stores; the calculated ones (the
// dictionary may derive _Discuss, _DISCUSS_BY and _Flag from the notes)
// follow the note pointers by themselves.
void setStored(TDataSet& ds, const QString& Field, const QVariant& Value)
{
    TField* f = ds.FindField(Field);
    // A field that is missing or not stored is skipped, so callers need not ask which markers
    // exist. An invalid QVariant clears the field to null, which is not the same as writing 0.
    if (f && f->FieldKind() == fkData) {
        Value.isValid() ? f->SetValue(Value) : f->Clear();
    }
}

} // namespace

TProbNotes::TProbNotes(TProbForm& Form) : CmtUniqueID(std::make_unique<TQuorUniqueID>()), form_(Form)
{
    TFilterTable& notes = form_.TabComments;
    // The numbering gets its key field, its link to the request and its sign before SetDataset
    // attaches it. Each new note is numbered below the rest, so after -1 and -2 comes -3, which
    // the ascending index puts first.
    CmtUniqueID->IDFieldName = fld_COMMENT_ID;
    CmtUniqueID->MasterFieldName = fld_ID;
    CmtUniqueID->MasterTable = &form_.TabLog;
    CmtUniqueID->SetNegativeID(true);
    CmtUniqueID->SetDataset(&notes);
    // Ascending note IDs within the request: the newest note comes first.
    notes.SetIndexFieldNames(fld_ID + QLatin1Char(';') + fld_COMMENT_ID);
    notes.OnNewRecord = [this](TDataSet& ds) { TabCommentsNewRecord(ds); };
    notes.BeforePost = [this](TDataSet& ds) { TabCommentsBeforePost(ds); };
    notes.BeforeDelete = [this](TDataSet& ds) { TabCommentsBeforeDelete(ds); };
    form_.Datacomments.OnStateChange = [this](TDataSource&) { DatacommentsStateChange(); };
    form_.Datacomments.OnDataChange = [this](TDataSource&, TField*) {
        if (form_.Ready) {
            UpdateClearMarkButton();
        }
    };
    buildTabRow();

    form_.AddCommentButton->OnClick = [this](TWin97Button&) { AddComment(); };
    form_.DeleteMemoButton->OnClick = [this](TWin97Button&) { DeleteMemoButtonClick(); };
    form_.ClearMarkButton->OnClick = [this](TWin97Button&) { ClearMarkButtonClick(); };
    form_.DiscussBtn->OnClick = [this](TWin97Button&) { DiscussBtnClick(); };
    form_.FlagButton->OnClick = [this](TWin97Button&) { FlagButtonClick(); };
    QObject::connect(form_.Discuss1, &QAction::triggered, &form_, [this] { DiscussBtnClick(); });
    QObject::connect(form_.SetFlags1, &QAction::triggered, &form_, [this] { FlagButtonClick(); });
}

TProbNotes::~TProbNotes()
{
    CmtUniqueID->SetDataset(nullptr);
}

void TProbNotes::buildTabRow()
{
    // The window makes the row and places it under the note memo; the notes
    // fill it and follow its selection.
    Comtab = form_.Comtab;
    // OnChange passes on only the new tab. The old index is kept here, just before the change, so
    // that ComtabChange can work out how far the table has to move.
    Comtab->OnChanging = [this](bool&) { shownTab_ = Comtab->TabIndex(); };
    Comtab->OnChange = [this] { ComtabChange(Comtab->TabIndex()); };
    Comtab->OnMeasureTab = [this](QWidget*, int Index, int& TabWidth) { ComtabMeasureTab(Index, TabWidth); };
    Comtab->OnDrawTab = [this](QWidget*, QPainter& Canvas, int Index, bool, const QRect& RectFg, const QRect&,
                               TOwnerDrawState) {
        // RefreshNoteTabs replaces tabs_ before it removes the old tabs, so the row may ask for an
        // index that tabs_ does not have. Such a tab is drawn with neither image nor caption.
        const TNoteImage image = Index >= 0 && Index < tabs_.size() ? tabs_.at(Index).Image : TNoteImage::None;
        if (image != TNoteImage::None) {
            const QPixmap glyph =
                ThemeGlyph(image == TNoteImage::Discuss ? QStringLiteral("user-group-new") : QStringLiteral("flag"));
            const QSize size = glyph.deviceIndependentSize().toSize().boundedTo(RectFg.size());
            Canvas.drawPixmap(QRect(RectFg.center() - QPoint(size.width() / 2, size.height() / 2), size), glyph);
            return;
        }
        Canvas.setPen(Qt::black);
        Canvas.drawText(RectFg.adjusted(0, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                        Index >= 0 && Index < tabs_.size() ? tabs_.at(Index).Caption : QString());
    };
}

// ---------------------------------------------------------------- helpers

int TProbNotes::requestInt(const QString& Field) const
{
    return intOf(form_.TabLog, Field);
}

// The ID of the note the table stands on, or 0 for none. An empty table still has a current note
// while one is being inserted, hence the look at the state beside the count.
int TProbNotes::currentNoteID() const
{
    const TFilterTable& notes = form_.TabComments;
    if (!notes.Active() || (notes.RecordCount() == 0 && notes.State() != dsInsert)) {
        return 0;
    }
    return intOf(notes, fld_COMMENT_ID);
}

void TProbNotes::ensureRequestEditing()
{
    if (!isEditing(form_.TabLog)) {
        BeginFormEdit(form_);
        if (!isEditing(form_.TabLog)) {
            form_.TabLog.Edit();
        }
    }
}

// Reads the notes with a query of its own, so the cursor of the notes table and a note being typed
// stay as they are. A note still being entered is not among the rows. A request not yet saved
// gives an empty list. Ascending order of negative IDs means newest first: -3, -2, -1.
QList<TNoteRow> TProbNotes::NoteList() const
{
    QList<TNoteRow> rows;
    const TFilterTable& notes = form_.TabComments;
    if (!form_.TabLog.Active() || !notes.Active() || form_.TabLog.State() == dsInsert) {
        return rows;
    }
    // Type and recipients are optional: a column the table lacks is left out of the SELECT, which
    // would fail on it, and the rows get type 0 or no recipients.
    const bool hasType = notes.FindField(fld_Comment_Type) != nullptr;
    const bool hasRecipients = notes.FindField(fld_Recipients) != nullptr;
    QStringList columns{fld_ID, fld_COMMENT_ID};
    if (hasType) {
        columns << fld_Comment_Type;
    }
    columns << fld_Comment_Date;
    if (hasRecipients) {
        columns << fld_Recipients;
    }
    TQuery q;
    q.SetDatabaseName(form_.TabComments.DatabaseName());
    // The request's ID is bound, never written into the text.
    q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID ORDER BY %4")
                 .arg(columns.join(QLatin1Char(',')), tblLogCmt, fld_ID, fld_COMMENT_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(form_.TabLog.Fields(0)->AsInteger());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TNoteRow row;
        row.ID = q.FieldByName(fld_COMMENT_ID)->AsInteger();
        row.Type = hasType ? q.FieldByName(fld_Comment_Type)->AsInteger() : 0;
        row.Recipients = hasRecipients ? q.FieldByName(fld_Recipients)->AsString() : QString();
        rows.append(row);
    }
    return rows;
}

// ---------------------------------------------------------------- tabs

void TProbNotes::RefreshNoteTabs()
{
    // Removing, adding and selecting tabs can fire the change events of the row. While this is set
    // ComtabChange returns at once, so a rebuild neither posts a note nor moves the table.
    QScopedValueRollback guard(rebuilding_, true);
    const QList<TNoteRow> rows = NoteList();
    const TFilterTable& notes = form_.TabComments;
    const bool entering = notes.Active() && notes.State() == dsInsert;
    tabs_ = NoteTabs(rows, requestInt(fld_Discuss_Cmt), requestInt(fld_Flag_Cmt),
                     entering ? intOf(notes, fld_COMMENT_ID) : 0);
    while (Comtab->TabCount() > 0) {
        Comtab->DeleteTab(Comtab->TabCount() - 1);
    }
    for (const TNoteTab& tab : tabs_) {
        Comtab->AddTab(tab.Caption);
    }
    const int n = static_cast<int>(rows.size());
    // A note being entered has the last tab. Otherwise the record number decides, and with a
    // closed table no tab is selected.
    int selected = -1;
    if (entering) {
        selected = static_cast<int>(tabs_.size()) - 1;
    } else if (notes.Active()) {
        selected = SelectedTab(n, notes.RecNo());
    }
    Comtab->SetTabIndex(selected);
    shownTab_ = selected;
    Comtab->update();
}

// Moves the notes table by the distance between the old tab and the new one. The table has the
// newest note first and the tabs have it last, so with three notes a change from tab 0 to tab 2
// gives MoveBy(-2), from the third record to the first.
void TProbNotes::ComtabChange(int NewTab)
{
    if (rebuilding_ || NewTab < 0) {
        return;
    }
    TFilterTable& notes = form_.TabComments;
    const int from = shownTab_;
    shownTab_ = NewTab;
    if (from < 0 || !notes.Active()) {
        return;
    }
    // Done before the cursor leaves the note, so that it is written through WorkData with its
    // history, or dropped when nothing was written in it.
    PostPendingNote();
    notes.MoveBy(from - NewTab);
    // While the request is being edited, the note turned to is opened for editing too, though not
    // in the middle of a save.
    if (isEditing(form_.TabLog) && !form_.Saving && notes.State() == dsBrowse && notes.RecordCount() > 0) {
        notes.Edit();
    }
    form_.RefreshTabCaptions();
}

void TProbNotes::ComtabMeasureTab(int Index, int& TabWidth) const
{
    const TNoteImage image = Index >= 0 && Index < tabs_.size() ? tabs_.at(Index).Image : TNoteImage::None;
    // Measured in the font the tab row measures its captions with.
    const QTabBar* strip = Comtab->findChild<QTabBar*>();
    const QFontMetrics metrics(strip ? strip->font() : Comtab->font());
    TabWidth = NoteTabWidth(image, metrics.horizontalAdvance(QLatin1Char('2')), TabWidth);
}

void TProbNotes::comsbScroll(int ScrollPos)
{
    const int tab = ScrollTab(Comtab->TabCount(), ScrollPos);
    if (tab >= 0 && tab != Comtab->TabIndex()) {
        // The tab change moves the notes table by the tabs between.
        Comtab->SetTabIndex(tab);
    }
}

void TProbNotes::GotoNote(int NoteID)
{
    QList<int> ids;
    for (const TNoteRow& row : NoteList()) {
        ids.append(row.ID);
    }
    if (!ids.isEmpty()) {
        const int tab = GotoNoteTab(ids, NoteID);
        // The rebuild makes the row match the list just read and selects the tab of the current
        // note. The wanted tab is selected after it, with rebuilding_ off again, so that
        // ComtabChange runs and moves the table; shownTab_ is set to the current tab to give the
        // right distance.
        RefreshNoteTabs();
        if (tab != Comtab->TabIndex()) {
            shownTab_ = Comtab->TabIndex();
            Comtab->SetTabIndex(tab);
        }
    }
    form_.Notebook->SetActivePage(form_.NotesPage);
}

// ---------------------------------------------------------------- adding and posting

void TProbNotes::AddComment()
{
    if (!form_.RecordCommandsOn()) {
        return;
    }
    // The request is in edit before Append changes the state of the notes table; otherwise
    // DatacommentsStateChange would have to start that edit from within the append. The old note
    // is posted first because the table can enter only one at a time.
    ensureRequestEditing();
    PostPendingNote();
    form_.TabComments.Append();
    SetControlEditColour(form_.Com_COMMENT);
    form_.RefreshTabCaptions();
    form_.Com_COMMENT->setFocus();
}

void TProbNotes::TabCommentsNewRecord(TDataSet& DataSet)
{
    form_.TabComments.ClearOrigValues();
    DataSet.FieldByName(fld_Comment_Date)->SetValue(kest::now());
    DataSet.FieldByName(fldLogCmt_UPDATED_BY)->SetAsString(programState().LoginInfo.UserID);
}

void TProbNotes::TabCommentsBeforePost(TDataSet& DataSet)
{
    // Only a new note of a saved request is stamped, with the time of posting instead of the time
    // it was opened. An edited note keeps its date and author, and a note of a request still being
    // entered keeps what TabCommentsNewRecord gave it.
    if (form_.TabLog.State() == dsInsert || DataSet.State() != dsInsert) {
        return;
    }
    try {
        DataSet.FieldByName(fld_ID)->SetAsInteger(form_.TabLog.Fields(0)->AsInteger());
        DataSet.FieldByName(fld_Comment_Date)->SetValue(kest::now());
        DataSet.FieldByName(fldLogCmt_UPDATED_BY)->SetAsString(programState().LoginInfo.UserID);
    } catch (const kest::HaltException&) {
        // HaltException has to get past the catch-all below, which drops whatever else is thrown.
        throw;
    } catch (...) {
        // The note keeps the values it got when it was made.
    }
}

bool TProbNotes::PostPendingNote()
{
    TFilterTable& notes = form_.TabComments;
    if (!notes.Active() || !isEditing(notes)) {
        return false;
    }
    // Brings text still in the controls into the record. Without it the tests for empty text and
    // for changes below would look at old values.
    notes.UpdateRecord();
    // A new plain note nobody wrote in (the one the window opens for typing,
    // with only its date and author) is dropped: posted, it would go again
    // at once and leave two entries in the request's history. Discuss and
    // flag notes take the usual way, which also clears their markers.
    const TField* type = notes.FindField(fld_Comment_Type);
    const bool unwritten = notes.State() == dsInsert && notes.FieldByName(fld_Comments)->AsString().isEmpty() &&
                           (type == nullptr || type->AsInteger() == 0);
    if (!notes.Modified() || unwritten) {
        notes.Cancel();
        return false;
    }
    clientState().WorkData->PostAuxRecord(notes);
    if (form_.SaveRules) {
        form_.SaveRules->NoteSatelliteChange();
    }
    // The ID lets SatelliteAfterPost find this note again wherever the table stands by then. The
    // result is true even if the note is deleted there for having no text.
    SatelliteAfterPost(notes, intOf(notes, fld_COMMENT_ID));
    return true;
}

void TProbNotes::SatelliteAfterPost(TDataSet& DataSet, int PostedID)
{
    TFilterTable& notes = form_.TabComments;
    if (&DataSet == &notes && notes.RecordCount() > 0) {
        // Only the note just posted goes, and only when it holds no text.
        if (notes.Locate(fld_COMMENT_ID, PostedID, {}) && notes.FieldByName(fld_Comments)->AsString().isEmpty()) {
            DeleteNote();
            form_.RefreshTabCaptions();
        }
        UpdateClearMarkButton();
    }
    form_.RefreshDisplay();
}

// ---------------------------------------------------------------- deleting

void TProbNotes::DeleteNote()
{
    TFilterTable& notes = form_.TabComments;
    // A note still being entered is not in the table yet, so cancelling it is the whole delete:
    // nothing is reported to SaveRules and no pointer is compared.
    if (notes.State() == dsInsert) {
        notes.Cancel();
        return;
    }
    if (notes.State() == dsEdit) {
        notes.Cancel();
    }
    clientState().WorkData->DeleteAuxRecord(notes);
    if (form_.SaveRules) {
        form_.SaveRules->NoteSatelliteChange();
    }
    // Comes after NoteSatelliteChange because it asks SatelliteChanged and then writes the request
    // even if both pointers are already right. The table then goes to its first record, the newest
    // note.
    SyncNoteMarkers();
    if (notes.Active()) {
        notes.First();
    }
    form_.RefreshDisplay();
}

// Takes back the request's pointer to the note while the note still exists. The tests for id != 0
// keep a note without an ID from matching an unset pointer, since both read as 0.
void TProbNotes::TabCommentsBeforeDelete(TDataSet& DataSet)
{
    TFilterTable& log = form_.TabLog;
    const int id = intOf(DataSet, fld_COMMENT_ID);
    if (id != 0 && log.FindField(fld_Discuss_Cmt) && id == requestInt(fld_Discuss_Cmt)) {
        clearDiscussMarker();
    }
    if (id != 0 && log.FindField(fld_Flag_Cmt) && id == requestInt(fld_Flag_Cmt)) {
        // If the request is already in edit, the change just waits for its save. Otherwise it is
        // edited and saved here; when that is refused, or there are no SaveRules to save with, the
        // edit is cancelled and Abort keeps the note.
        const bool wasEditing = isEditing(log);
        if (!wasEditing) {
            log.Edit();
        }
        log.FieldByName(fld_Flag_Cmt)->SetAsInteger(0);
        // The request must not keep pointing at a note that is gone: a
        // refused save aborts the delete.
        if (!wasEditing && (!form_.SaveRules || !form_.SaveRules->SaveButtonClick())) {
            if (isEditing(log)) {
                log.Cancel();
            }
            Abort();
        }
    }
    DataSet.SetTag(form_.TabLog.Fields(0)->AsInteger());
}

void TProbNotes::DeleteMemoButtonClick()
{
    if (!form_.RecordCommandsOn()) {
        return;
    }
    TFilterTable& notes = form_.TabComments;
    if (!notes.Active() || (notes.RecordCount() == 0 && notes.State() != dsInsert)) {
        form_.Beep();
        return;
    }
    ensureRequestEditing();
    const int id = currentNoteID();
    const QString question = DeleteQuestion(true, id, requestInt(fld_Discuss_Cmt), requestInt(fld_Flag_Cmt));
    if (ShowMsgBox(QStringLiteral("Confirm Delete"), question, mtConfirmation, 0, mbYes | mbNo) != kest::IdYes) {
        return;
    }
    try {
        DeleteNote();
    } catch (const EAbort&) {
        // A refused save has said why; the note stays.
    }
    TFilterTable& log = form_.TabLog;
    // DeleteNote does not update the pointers for a note that was still being entered, nor for a
    // request not yet saved, so one may still name the deleted note. It is cleared only when the
    // note can no longer be found: after a refused delete the note is there and the pointer stays.
    for (const QString& pointer : {fld_Discuss_Cmt, fld_Flag_Cmt}) {
        TField* f = log.FindField(pointer);
        if (f && isEditing(log) && f->AsInteger() == id && !notes.Locate(fld_COMMENT_ID, id, {})) {
            f->SetAsInteger(0);
        }
    }
    form_.ShowFlags();
    form_.RefreshTabCaptions();
}

// ---------------------------------------------------------------- markers

void TProbNotes::clearDiscussMarker()
{
    TFilterTable& log = form_.TabLog;
    if (!isEditing(log)) {
        log.Edit();
    }
    setStored(log, fld_DISCUSS_BY, QVariant());
    setStored(log, fld_Discuss_Cmt, 0);
    setStored(log, fld_Discuss, 0);
    form_.ShowDiscuss();
    form_.RefreshTabCaptions();
}

void TProbNotes::ClearMarkButtonClick()
{
    if (form_.TabLog.ReadOnly() || form_.TabComments.ReadOnly()) {
        return;
    }
    TFilterTable& log = form_.TabLog;
    TFilterTable& notes = form_.TabComments;
    // Brings the captions, the markers and the button up to date on every way out from here, early
    // returns included.
    struct Leave {
        TProbNotes& self;
        ~Leave()
        {
            self.form_.RefreshTabCaptions();
            self.form_.ShowFlags();
            self.form_.ShowDiscuss();
            self.UpdateClearMarkButton();
        }
    } leave{*this};
    const int id = currentNoteID();
    // The current note decides which marker is meant. The discuss note the request points at leads
    // to the discuss question, and any other note to the flag question.
    if (id != 0 && intOf(notes, fld_Comment_Type) == DiscussNoteType && id == requestInt(fld_Discuss_Cmt)) {
        if (ShowMsgBox(QStringLiteral("Confirm Remove Discuss"),
                       QStringLiteral("Do you want to remove the discuss marker from the current note?"),
                       mtConfirmation, 0, mbYes | mbNo) == kest::IdYes) {
            clearDiscussMarker();
        }
        return;
    }
    if (ShowMsgBox(QStringLiteral("Confirm Remove Flag"),
                   QStringLiteral("Do you want to remove your name from the flagged user list?"), mtConfirmation, 0,
                   mbYes | mbNo) != kest::IdYes) {
        return;
    }
    ensureRequestEditing();
    // Note IDs are negative, so a flag pointer of 0 or more means that no note carries the flag.
    if (!log.FindField(fld_Flag_Cmt) || requestInt(fld_Flag_Cmt) >= 0 || !notes.FindField(fld_Recipients)) {
        return;
    }
    QStringList lines;
    // Blank lines are dropped so that a trailing line break does not count as a recipient. If the
    // list is U1 and U2 and U1 removes the flag, U2 is written back and the pointer stays; if U1
    // was alone, the list becomes empty and the pointer is set to 0.
    for (const QString& line : TextLines(notes.FieldByName(fld_Recipients)->AsString())) {
        if (!line.trimmed().isEmpty()) {
            lines.append(line.trimmed());
        }
    }
    if (!RemoveRecipient(lines, programState().LoginInfo.UserID)) {
        return;
    }
    if (!isEditing(notes)) {
        notes.Edit();
    }
    notes.FieldByName(fld_Recipients)->SetAsString(lines.join(QStringLiteral("\r\n")));
    TField* text = notes.FieldByName(fld_Comments);
    QString author = notes.FieldByName(fldLogCmt_UPDATED_BY)->AsString();
    text->SetAsString(ReplaceHeader(text->AsString(),
                                    FlagHeader(lines, author.isEmpty() ? programState().LoginInfo.UserID : author)));
    if (lines.isEmpty()) {
        log.FieldByName(fld_Flag_Cmt)->SetAsInteger(0);
    }
}

// Gives the dialogs pointers to the form's own tables and callbacks into this object, so what they
// change appears in the window at once. It must not outlive either of them.
TAttentionContext TProbNotes::attentionContext()
{
    TAttentionContext c;
    c.Request = &form_.TabLog;
    c.Notes = &form_.Datacomments;
    c.AppendNote = [this] {
        PostPendingNote();
        form_.TabComments.Append();
        form_.RefreshTabCaptions();
    };
    c.RefreshNotes = [this] { RefreshNoteTabs(); };
    c.DeleteNote = [this] { DeleteNote(); };
    return c;
}

void TProbNotes::DiscussBtnClick()
{
    if (!form_.CommandOn(kest::detail::TProbCmd::Discuss)) {
        return;
    }
    struct Leave {
        TProbNotes& self;
        ~Leave()
        {
            self.form_.ShowDiscuss();
            self.UpdateClearMarkButton();
            self.form_.DiscussBtn->SetDown(false);
        }
    } leave{*this};
    ensureRequestEditing();
    TFilterTable& log = form_.TabLog;
    form_.DiscussBtn->SetDown(true);
    // The name is entered before the dialog opens so that ShowDiscuss can already use it;
    // cancelling the dialog clears it again.
    setStored(log, fld_DISCUSS_BY, programState().LoginInfo.UserID);
    form_.ShowDiscuss();
    form_.Notebook->SetActivePage(form_.NotesPage);
    PostPendingNote();
    if (ExecuteDiscuss(attentionContext()) == mrAttentionCancel) {
        setStored(log, fld_DISCUSS_BY, QVariant());
        setStored(log, fld_Discuss, 0);
        // Where the discuss marker is worked out from the note pointer,
        // not being discussed means pointing at no discuss note.
        TField* discuss = log.FindField(fld_Discuss);
        if (!discuss || discuss->FieldKind() != fkData) {
            setStored(log, fld_Discuss_Cmt, 0);
        }
    } else {
        setStored(log, fld_Discuss, 1);
        setStored(log, fld_DISCUSS_BY, programState().LoginInfo.UserID);
        form_.Com_COMMENT->viewport()->update();
    }
    form_.RefreshTabCaptions();
    form_.ShowDiscuss();
}

void TProbNotes::FlagButtonClick()
{
    if (!form_.CommandOn(kest::detail::TProbCmd::SetFlags)) {
        return;
    }
    struct Leave {
        TProbNotes& self;
        ~Leave()
        {
            self.form_.FlagButton->SetDown(false);
            self.form_.Com_COMMENT->moveCursor(QTextCursor::End);
        }
    } leave{*this};
    form_.FlagButton->SetDown(true);
    ensureRequestEditing();
    form_.Notebook->SetActivePage(form_.NotesPage);
    PostPendingNote();
    bool flagged = false;
    ExecuteFlag(attentionContext(), flagged);
    UpdateClearMarkButton();
    setStored(form_.TabLog, fld_Flag, flagged ? 1 : 0);
    form_.ShowFlags();
    form_.RefreshTabCaptions();
}

void TProbNotes::UpdateClearMarkButton()
{
    TFilterTable& log = form_.TabLog;
    TFilterTable& notes = form_.TabComments;
    if (!log.Active() || !notes.Active() || !notes.FindField(fld_Comment_Type) || !log.FindField(fld_Flag_Cmt)) {
        return;
    }
    const int id = currentNoteID();
    form_.ClearMarkButton->setEnabled(ClearMarkEnabled(log.ReadOnly(), id != 0 ? intOf(notes, fld_Comment_Type) : 0, id,
                                                       requestInt(fld_Discuss_Cmt), requestInt(fld_Flag_Cmt),
                                                       requestInt(fld_Flag)));
}

// Writes the pointers that differ from the notes now carrying the markers. If the request points
// at discuss note -3 and no discuss note is left, the pointer becomes 0 and DISCUSS_BY is cleared.
// A request still being entered is skipped, because NoteList returns nothing for it.
void TProbNotes::SyncNoteMarkers()
{
    TFilterTable& log = form_.TabLog;
    if (syncing_ || !log.Active() || log.State() == dsInsert || log.RecordCount() == 0) {
        return;
    }
    // Editing and posting the request can fire events that lead back here. A nested call then
    // returns at once, and the guard is reset even if the post throws.
    QScopedValueRollback guard(syncing_, true);
    const TMarkerNotes found = FindMarkerNotes(NoteList());
    const bool hasDiscuss = log.FindField(fld_Discuss_Cmt) != nullptr;
    const bool hasFlag = log.FindField(fld_Flag_Cmt) != nullptr;
    const bool discussDiffers = hasDiscuss && found.Discuss != requestInt(fld_Discuss_Cmt);
    const bool flagDiffers = hasFlag && found.Flag != requestInt(fld_Flag_Cmt);
    const bool satellites = form_.SaveRules && form_.SaveRules->SatelliteChanged();
    if (!discussDiffers && !flagDiffers && !satellites) {
        return;
    }
    const bool wasEditing = isEditing(log);
    if (!wasEditing) {
        log.Edit();
    }
    if (discussDiffers) {
        log.FieldByName(fld_Discuss_Cmt)->SetAsInteger(found.Discuss);
        if (found.Discuss == 0) {
            setStored(log, fld_DISCUSS_BY, QVariant());
        }
    }
    if (flagDiffers) {
        log.FieldByName(fld_Flag_Cmt)->SetAsInteger(found.Flag);
    }
    // Only an edit begun here is posted. One the user had open stays open and carries the new
    // pointers until it is saved.
    if (!wasEditing) {
        log.Post();
    }
}

// Starting to change a note puts the request into edit as well. The test on TabLog leaves a
// request alone that is already being edited or entered.
void TProbNotes::DatacommentsStateChange()
{
    if (form_.Ready && isEditing(form_.TabComments) && !isEditing(form_.TabLog)) {
        BeginFormEdit(form_);
    }
}
