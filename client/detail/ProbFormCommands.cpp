// The detail window's commands: modes, rights, navigation, Goto, the
// window messages, log-in, activation and closing.

#include "ProbEditors.h"
#include "ProbForm.h"
#include "ProbNotes.h"
#include "ProbNavigation.h"

#include "client/app/ChangeReader.h"
#include "client/app/AppRoutines.h"
#include "client/app/EditUtil.h"
#include "client/app/FormBusy.h"
#include "client/app/LookupTables.h"
#include "client/app/MailRule.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/ReLogin.h"
#include "client/app/ShellState.h"
#include "client/app/ClientState.h"
#include "client/app/WindowMessages.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/FlatEdge.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/QuorDBText.h"
#include "controls/edits/QuorEdit.h"
#include "controls/forms/CalendarForm.h"
#include "controls/forms/FormList.h"
#include "controls/forms/QuorFormPanel.h"
#include "controls/tabs/ExtPageControl.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterNavigation.h"
#include "data/routines/CheckedOpen.h"
#include "data/routines/AppUtils.h"
#include "data/tables/QuorTableCache.h"
#include "client/lookups/LookupOutput.h"
#include "client/lookups/LookupUtil.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Beep.h"

#include <algorithm>

#include <QScopedValueRollback>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

using namespace kest::detail;

TProbMode TProbForm::Mode() const
{
    return ProbModeOf(TabLog.State());
}

// ---- modes ----

void TProbForm::NewRecord()
{
    switch (ActionFor(TProbCommand::New, Mode(), programState().Permissions.Rights())) {
    case TProbAction::Insert:
        break;
    case TProbAction::InsertAfterEdit:
        // An edit that changed something is saved first; an unchanged one is
        // dropped. What the focused field still holds is a change too: it is
        // written before the changes are looked for, as any insert does.
        for (TDataSet* set : {static_cast<TDataSet*>(&TabLog), static_cast<TDataSet*>(&TabComments)}) {
            if (set->State() == dsEdit || set->State() == dsInsert) {
                set->UpdateRecord();
            }
        }
        if (TabLog.Modified() || TabComments.Modified()) {
            if (!SaveRules->SaveButtonClick() || !EndFormEdit(*this)) {
                return;
            }
        } else {
            TabComments.Cancel();
            TabLog.Cancel();
        }
        break;
    default:
        return;
    }
    SaveRules->NewRecord();
}

void TProbForm::NewRelated(int Kind)
{
    if (!RightsFor(programState().Permissions.Rights(), programState().Permissions.Level()).EditCommands
        || !RecordCommandsWanted(Mode())) {
        return;
    }
    SaveRules->NewRelated(Kind);
}

void TProbForm::Duplicate1Click(int Tag)
{
    if (!RightsFor(programState().Permissions.Rights(), programState().Permissions.Level()).EditCommands
        || Mode() == TProbMode::New) {
        return;
    }
    SaveRules->Duplicate1Click(Tag);
}

void TProbForm::EditButtonClick()
{
    struct Update {
        TProbForm& form;
        ~Update() { form.updateModeButtons(); }
    } update{*this};
    if (ActionFor(TProbCommand::Edit, Mode(), programState().Permissions.Rights()) == TProbAction::StartEdit) {
        TabLog.Edit();
    }
}

void TProbForm::SaveButtonClick()
{
    if (ActionFor(TProbCommand::Save, Mode(), programState().Permissions.Rights()) != TProbAction::Post) {
        return;
    }
    Saving = true;
    struct Leave {
        TProbForm& form;
        ~Leave()
        {
            form.Saving = false;
            form.updateModeButtons();
        }
    } leave{*this};
    // A note being entered is saved first, with its own history.
    Notes->PostPendingNote();
    // A refused check keeps the edit: the rules have said why. A post shows
    // the stored request itself (after the post, or after the cancel that a
    // deleted request ends in); it is shown again only for a note that
    // ending the edit posts.
    if (!SaveRules->SaveButtonClick()) {
        return;
    }
    const bool notePending = IsEditing(&TabComments);
    if (EndFormEdit(*this) && notePending) {
        RefreshDisplay();
    }
}

void TProbForm::CancelButton1Click()
{
    if (ActionFor(TProbCommand::Cancel, Mode(), programState().Permissions.Rights()) == TProbAction::Nothing) {
        return;
    }
    SaveRules->CancelButton1Click();
    RefreshDisplay();
}

void TProbForm::viewModeSet()
{
    EndFormEdit(*this);
}

void TProbForm::applyMode(TProbMode mode)
{
    shownMode_ = mode;
    switch (mode) {
    case TProbMode::View:
        EnableRecordCommands(true);
        setFindCommands(true);
        break;
    case TProbMode::Edit:
        if (StatusPanel) {
            StatusPanel->SetMode(StatusModeOf(mode));
        }
        EnableRecordCommands(true);
        setFindCommands(true);
        break;
    case TProbMode::New:
        if (StatusPanel) {
            StatusPanel->SetMode(StatusModeOf(mode));
        }
        EnableRecordCommands(false);
        setFindCommands(false);
        break;
    }
}

void TProbForm::DataLogStateChange()
{
    updateModeButtons();
    const TProbMode mode = Mode();
    if (mode != shownMode_) {
        applyMode(mode);
        if (mode == TProbMode::View && StatusPanel) {
            StatusPanel->SetMode(0);
        }
    }
    setWindowTitle(GetCaptionText({}));
    updateModeButtons();
}

void TProbForm::updateModeButtons()
{
    const TProbMode mode = Mode();
    const unsigned rights = programState().Permissions.Rights();
    Newbutton->SetDown(ButtonState(TProbCommand::New, mode, rights).Down);
    EditButton->SetDown(ButtonState(TProbCommand::Edit, mode, rights).Down);
}

void TProbForm::setFindCommands(bool Enabled)
{
    // Off around a search; on again as the command table says.
    if (Enabled) {
        UpdateCommandItems();
        return;
    }
    for (QAction* a : {Find1, FindNext1, FindPrior1, Replace1}) {
        a->setEnabled(false);
    }
    for (TSpeedBtn* b : {FindButton, FindNextButton, FindPriorButton}) {
        b->setEnabled(false);
    }
}

void TProbForm::EnableRecordCommands(bool Enabled)
{
    recordCommandsAsked_ = Enabled;
    const bool discussProtected = FormInfo.Rules && FormInfo.Rules->IsProtected(fld_Discuss);
    const TRecordCommands r =
        RecordCommands(Enabled, programState().Permissions.Rights(), discussProtected, IsMailEnabled());
    Com_COMMENT->SetReadOnly(r.NoteReadOnly);
    for (TSpeedBtn* b : {AddCommentButton, DeleteMemoButton, AddRelButton, OleAdd}) {
        b->setEnabled(r.Enabled);
    }
    UpdateCommandItems();
}

void TProbForm::ApplyRights()
{
    const TProbRights r = RightsFor(programState().Permissions.Rights(), programState().Permissions.Level());
    // The menu items and the tool bar follow the command table (below, with
    // the record commands); the page buttons follow the rights here, Delete
    // and Clear with the notes at the end (there must be a note to delete,
    // a mark to clear).
    for (TSpeedBtn* b : {AddCommentButton, AddRelButton}) {
        b->setEnabled(r.EditCommands);
    }
    ClearMarkButton->setEnabled(false);
    EnableAdminMenus(this, true);

    // The tables are opened again only when their read-only state must
    // change: a window kept from another user's session.
    if (!IsEditing(&TabLog) && (TabLog.ReadOnly() != r.TablesReadOnly || TabComments.ReadOnly() != r.TablesReadOnly)
        && !reopenTables(r.TablesReadOnly)) {
        close();
        return;
    }
    if (!Com_COMMENT->hasFocus()) {
        SetControlEditColour(Com_COMMENT);
    }
    if (r.EditCommands) {
        EnableRecordCommands(RecordCommandsWanted(Mode()));
    } else {
        EnableRecordCommands(false);
    }
    RefreshTabCaptions();
    if (Notes) {
        Notes->UpdateClearMarkButton();
    }
}

bool TProbForm::reopenTables(bool ReadOnly)
{
    // Closing the request table ends the notes' range and its open lands
    // on the first request with fields made anew: the notes, the labels
    // and the record are put back whole before anything is shown, or the
    // tabs would count every note of the site and name fields by their
    // column names, and stay so when the first request was the one shown.
    const int shown = ShownRequestID();
    {
        // Nothing is drawn until the request is back.
        const QScopedValueRollback<bool> notReady(Ready, false);
        const bool logActive = TabLog.Active();
        const bool notesActive = TabComments.Active();
        TabComments.Close();
        TabLog.Close();
        TabLog.SetReadOnly(ReadOnly);
        TabComments.SetReadOnly(ReadOnly);
        if ((logActive && !OpenTableChecked(TabLog)) || (notesActive && !OpenTableChecked(TabComments))) {
            return false;
        }
        TMyAppUtils::ApplyLogFieldVisibility(TabLog);
        if (FormInfo.Rules) {
            FormInfo.Rules->LoadRules(TabLog, this);
        }
        if (shown != 0) {
            GotoRequest(shown);
        }
    }
    if (Ready) {
        RefreshDisplay();
    }
    return true;
}

// ---- navigation ----

void TProbForm::First1Click()
{
    FirstRec(TabLog);
}

void TProbForm::Previous1Click()
{
    PriorRec(TabLog);
}

void TProbForm::Next1Click()
{
    NextRec(TabLog);
}

void TProbForm::Last1Click()
{
    LastRec(TabLog);
}

bool TProbForm::GotoRequest(int ID)
{
    if (!TabLog.Active()) {
        return false;
    }
    if (TabLog.FieldByName(fld_ID)->AsInteger() == ID) {
        return true;
    }
    return TabLog.Locate(fld_ID, ID, {});
}

int TProbForm::ShownRequestID() const
{
    if (!TabLog.Active() || TabLog.IsEmpty()) {
        return 0;
    }
    const TField* id = TabLog.FindField(fld_ID);
    return id && !id->IsNull() ? id->AsInteger() : 0;
}

void TProbForm::Goto1Click()
{
    GotoID->setFocus();
}

void TProbForm::GotoIDKeyPress()
{
    const QString text = GotoID->text().trimmed();
    const TGotoEntry entry = ParseGotoID(text);
    switch (entry.What) {
    case TGotoEntry::Empty:
        break;
    case TGotoEntry::NotANumber:
        kest::beep();
        ShowMsgBox(QStringLiteral("Not Found"), GotoNotValidText(text), mtError, 0, mbOK);
        break;
    case TGotoEntry::Number:
        if (!GotoRequest(entry.ID)) {
            kest::beep();
            ShowMsgBox(QStringLiteral("Not Found"), GotoNotFoundText(text), mtError, 0, mbOK);
        }
        break;
    }
    GotoID->clear();
    GotoID->setFocus();
}

void TProbForm::GotoIDExit()
{
    GotoID->clear();
}

void TProbForm::Refresh1Click()
{
    if (TabLog.State() != dsBrowse) {
        return;
    }
    TabLog.Refresh();
    TabLog.ClearCountCache();
    RefreshDisplay();
}

void TProbForm::DataLogpdoxDataChange()
{
    // Every move of the window passes here (Replace, Find Next, Goto, Next,
    // Prior, a list's click), on either server: the title follows at once,
    // also when a refresh during the move already took the new request.
    setWindowTitle(GetCaptionText({}));
    const int id = ShownRequestID();
    if (id == displayedID_) {
        return;
    }
    if (Ready) {
        RefreshDisplay();
        Notebook->SetActivePage(DescPage);
    }
    displayedID_ = id;
    updateModeButtons();
}

// ---- next-action date ----

namespace {

void stepDate(TProbForm& form, bool up)
{
    TField* field = form.TabLog.FindField(fld_Nxt_Action);
    if (!field || form.TabLog.ReadOnly()) {
        return;
    }
    const QDate today = kest::now().date();
    const QDate value = field->IsNull() ? QDate() : field->AsDateTime().date();
    const TDateStep step = up ? IncDate(value, today) : DecDate(value, today);
    if (step.Beep) {
        kest::beep();
    }
    if (step.Changed) {
        if (!IsEditing(&form.TabLog)) {
            form.TabLog.Edit();
        }
        field->SetAsDateTime(QDateTime(step.Value, QTime()));
    }
    form.CheckClock();
}

} // namespace

void TProbForm::IncDate()
{
    stepDate(*this, true);
}

void TProbForm::DecDate()
{
    stepDate(*this, false);
}

// ---- messages ----

bool TProbForm::lookupListOpen() const
{
    auto* combo = dynamic_cast<TKestComboEdit*>(QApplication::focusWidget());
    return combo && combo->window() == this && combo->DroppedDown();
}

void TProbForm::onRecordsChanged()
{
    const bool browsing = TabLog.State() == dsBrowse;
    bool ok = false;
    const int shown = log_ID->text().toInt(&ok);
    const TChangeReader& changes = kest::currentChanges();
    const qint64 lastChange = changes.LastChangeID();
    const bool shownChanged = ok && changes.ChangedIDs().contains(shown);
    switch (ChangeActionFor(browsing, LastSeenChange, lastChange, shownChanged, lookupListOpen())) {
    case TChangeAction::Ignore:
        return;
    case TChangeAction::Stamp:
        TabLog.LastScanTime = kest::now();
        LastSeenChange = lastChange;
        return;
    case TChangeAction::Hold:
        TabLog.LastScanTime = kest::now();
        return;
    case TChangeAction::Refresh:
        TabLog.LastScanTime = kest::now();
        TabLog.Refresh();
        TabLog.ClearCountCache();
        LastSeenChange = lastChange;
        RefreshDisplay();
        return;
    }
}

void TProbForm::onOwnSave()
{
    // The window shows what it has just stored: no need to read it again.
    LastSeenChange = kest::currentChanges().LastChangeID();
    TabLog.LastScanTime = kest::now();
}

void TProbForm::WMAppNotify(int Code, qint64 Param)
{
    switch (Code) {
    case anRules:
        Rebuilding = true;
        if (IsEditing(&TabLog)) {
            TabLog.Post();
        }
        if (FormInfo.Rules) {
            FormInfo.Rules->Loaded = false;
            FormInfo.Rules->LoadRules(TabLog, this);
        }
        // The form layout or the lookups may have changed: the editors are made again.
        FormPanel->SetCurrentFields(LogFormColumns);
        FormPanel->SetPairedFields(LogFormPairs);
        FormPanel->LoadForm();
        Rebuilding = false;
        RefreshTabCaptions();
        break;
    case anLogin:
        ApplyRights();
        ApplyLoginToForm(*this);
        // The window is drawn as when it is made for the new user: no box
        // keeps the focus (with its marker and hint icon) that the user
        // before left in it, and the boxes' text takes the colour of what
        // the new user's rights made them.
        if (Ready) {
            releaseFocusedBox();
            ApplyColours();
        }
        break;
    case anRecordsChanged:
        if (Param == anOwnSave) {
            onOwnSave();
        } else {
            onRecordsChanged();
        }
        break;
    case anGotoNote:
        if (Param < 0) {
            Notes->GotoNote(static_cast<int>(Param));
        }
        break;
    case anRefreshRecord:
        Refresh1Click();
        break;
    default:
        break;
    }
}

void TProbForm::releaseFocusedBox()
{
    QWidget* held = focusWidget();
    if (held != nullptr && GetControlField(held) != nullptr) {
        // The window itself takes the focus, as a window just made holds it
        // in no box. In the active window the box hears that it lost it and
        // puts its marker and icon away; a box of a window behind heard so
        // when the other window became active, and no box takes them back
        // when this one comes to the front (a focus merely cleared would
        // go to the first box then).
        setFocus(Qt::OtherFocusReason);
    }
    kest::controls::HideCursorImage(CursorImage);
    InfoBtn->hide();
}

bool TProbForm::event(QEvent* event)
{
    if (event->type() == TAppNotifyEvent::type()) {
        auto* e = static_cast<TAppNotifyEvent*>(event);
        WMAppNotify(e->Code(), e->Param());
        return TQuorForm::event(event);
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        FormResize();
    }
    if (event->type() == QEvent::WindowActivate) {
        FormActivate();
    }
    if (event->type() == QEvent::ApplicationPaletteChange && Ready) {
        ApplyColours();
    }
    return TQuorForm::event(event);
}

bool TProbForm::eventFilter(QObject* watched, QEvent* event)
{
    if (toolEventFilter(watched, event)) {
        return true;
    }
    if (watched == Log_Days_Open) {
        switch (event->type()) {
        case QEvent::Resize:
            placeDateDetailsButton();
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
            DateDetailsClick();
            return true;
        default:
            break;
        }
        return TQuorForm::eventFilter(watched, event);
    }
    // Alt+Down drops a date edit's picker down, as its button does, also
    // on a blank date; a read-only one opens nothing.
    if (event->type() == QEvent::KeyPress && IsCalendarKey(*static_cast<QKeyEvent*>(event))) {
        auto* edit = dynamic_cast<TKestDBEdit*>(watched);
        if (edit != nullptr && DateButton != nullptr && edit->ExtraButton() == DateButton) {
            ShowCalendar(edit);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        (dynamic_cast<TKestComboEdit*>(watched) || dynamic_cast<TKestDBEdit*>(watched))) {
        ShowLookup(static_cast<QWidget*>(watched));
        return true;
    }
    if (watched == GotoID) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                GotoIDKeyPress();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            GotoIDExit();
        }
    }
    return TQuorForm::eventFilter(watched, event);
}

void TProbForm::FormActivate()
{
    if (TabLog.Active() && Ready) {
        ShowFlags();
    }
}

void TProbForm::Login1Click()
{
    const bool editing = IsEditing(&TabLog);
    try {
        RunLoginCommand(*this, &TabLog);
    } catch (...) {
        DataLogStateChange();
        RefreshDisplay();
        throw;
    }
    (void)editing;
    DataLogStateChange();
    RefreshDisplay();
}

void TProbForm::FormResize()
{
    if (!Ready || centralWidget() == nullptr) {
        return;
    }
    TWindowMetrics m;
    m.WindowWidth = frameGeometry().width();
    m.WindowHeight = frameGeometry().height();
    m.ClientWidth = centralWidget()->width();
    m.ClientHeight = centralWidget()->height();
    // Before its first layout the panel has no width yet: the width its
    // fields take counts.
    // The tool bar's row (its buttons wider with captions, the Goto box at
    // its end) fits in the window too.
    m.LogPanelWidth = std::max({LogPanel->width(), LogPanel->sizeHint().width(),
                                FormPanel->mapTo(LogPanel, QPoint(FormPanel->FormWidth(), 0)).x(),
                                ToolPanel->isVisible() ? ToolPanel->RowWidth() : 0});
    m.NotebookTop = Notebook->y();
    m.StatusBarHeight = StatusPanel->isVisible() ? StatusPanel->height() : 0;
    m.ToolBarHeight = ToolPanel->isVisible() ? ToolPanel->height() : 0;
    for (QAction* item : Zoom1->actions()) {
        if (item->isChecked()) {
            m.Zoom = ZoomItemPercent(item->text());
        }
    }
    TWindowLimits l = WindowLimits(m);
    // Never wider than the screen: a row of buttons that does not fit then
    // scrolls in its bar.
    if (const QScreen* shown = screen()) {
        const int room = shown->availableGeometry().width();
        l.MinWidth = std::min(l.MinWidth, room);
        l.MaxWidth = std::min(l.MaxWidth, room);
    }
    // The limits count the frame; the widget's own sizes do not.
    const int frameW = m.WindowWidth - width();
    const int frameH = m.WindowHeight - height();
    setMinimumHeight(std::max(0, l.MinHeight - frameH));
    setMinimumWidth(std::max(0, l.MinWidth - frameW));
    setMaximumWidth(std::max(minimumWidth(), l.MaxWidth - frameW));
    LayoutPages();
}

void TProbForm::BoldFont1Click()
{
    QFont f = font();
    f.setBold(BoldFont1->isChecked());
    setFont(f);
}

// ---- closing ----

void TProbForm::closeEvent(QCloseEvent* event)
{
    if (IsEditing(&TabLog)) {
        raise();
        const QString text = QStringLiteral("Do you want to save the changes you made to ") + windowTitle() +
                             QStringLiteral("?");
        const int answer = ShowMsgBox(QStringLiteral("Save Work Request"), text, mtConfirmation, 0,
                                      mbYes | mbNo | mbCancel);
        if (answer == kest::IdNo) {
            SaveRules->ClearPendingRelation();
            TabComments.Cancel();
            TabLog.Cancel();
            RefreshDisplay();
        } else if (answer == kest::IdYes) {
            // Yes saves only for a user who may save, as the Save command
            // does: an edit kept over a new log-in as a Guest stays on
            // screen, unstored, until No drops it.
            if (ActionFor(TProbCommand::Save, Mode(), programState().Permissions.Rights()) != TProbAction::Post) {
                Beep();
                event->ignore();
                return;
            }
            bool saved = false;
            try {
                saved = SaveRules->SaveButtonClick() && EndFormEdit(*this);
            } catch (...) {
                saved = false;
            }
            if (!saved) {
                event->ignore();
                return;
            }
        } else {
            event->ignore();
            return;
        }
    }
    FormInfo.ActiveEditControl = nullptr;
    // The single detail window is only hidden, to be shown again; any other is freed.
    setAttribute(Qt::WA_DeleteOnClose, this != clientState().ProbForm);
    event->accept();
}

// ---- info button ----

void TProbForm::InfoClick(QWidget* Control)
{
    auto* combo = qobject_cast<TKestDBComboEdit*>(Control != nullptr ? Control : QApplication::focusWidget());
    if (combo == nullptr || combo->window() != this || combo->TableCache() == nullptr) {
        return;
    }
    TQuorTableCache& cache = *combo->TableCache();
    const QString key = combo->text().trimmed();
    const int row = key.isEmpty() ? -1 : cache.IndexOfKey(key);
    if (row < 0 || cache.KeyFlag(row) != 0) {
        return;
    }
    TFilterTable table;
    table.SetDatabaseName(LogDatabaseName);
    table.SetTableName(cache.PhysicalName());
    table.SetIndexName(idx_ALL_IDX);
    table.BeforeOpen = [this](TDataSet& DataSet) { AppUtils->PrepareDataSet(DataSet); };
    table.TableCache = &cache;
    if (!OpenTableChecked(table) || !LocateLookupValue(table, cache, cache.Keys().value(row))) {
        return;
    }
    // The lookup table's own rules (labels, hidden and protected fields)
    // govern what the detail view shows of its row.
    TRules* rules = nullptr;
    if (guiState().RuleControl) {
        rules = &guiState().RuleControl->GetRules(table);
        rules->LoadRules(table, nullptr);
    }
    TLookupOutput output;
    output.Key = key;
    output.Action = 0;
    output.Layout = 2;
    output.Caption = cache.GetTableLabel() + QStringLiteral(": ") + key;
    // Edit in the view opens the lookup editor on the row.
    output.EditCallback = [name = cache.Name(), key](TDataSet&, TQuorTableCache*) { ShowLookupSetup(name, key); };
    ShowLookupRows(table, cache, rules, output);
}
