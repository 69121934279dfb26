// The main window's commands that hand the current view or request to
// another window: the detail view, list and crosstab windows, view files,
// Save As, Find, the project tree, Data Properties, printer set-up, fonts,
// and the header's quick sort and filter.

#include "MainCommands.h"
#include "PevForm.h"

#include "client/app/AppRoutines.h"
#include "client/app/ClientSeams.h"
#include "client/app/FormBusy.h"
#include "client/app/FormFonts.h"
#include "client/app/WindowMessages.h"
#include "client/detail/DetailTreeForm.h"
#include "client/detail/ProbForm.h"
#include "client/detail/ProbViewCommands.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/forms/FormList.h"
#include "controls/tabs/QuorTabControl.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/gui/PrinterSetup.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QFontDialog>
#include <QMenu>

using kest::commands::ButtonOf;
using kest::commands::Cmd;
using kest::commands::ItemOf;

namespace {

// A filtered view's table may have rows none of which pass: the view's
// own count says whether it shows any.
bool hasRows(TFilterTable* View)
{
    // The order of the tests matters: a null or closed view is ruled out before its rows are asked
    // for. A limit of 1 is enough, since the answer sought is none or some.
    return View && View->Active() && View->RecNumAtMost(1) > 0;
}

const kest::ClientSeams& hooks()
{
    return kest::clientSeams();
}

} // namespace

// showDetailView passes this on as the edit callback of the detail view. A null ID cell falls back
// to the current request, and a data set without an ID field opens nothing.
void OpenRequestFromView(TDataSet& DataSet, TQuorTableCache*)
{
    if (const TField* id = DataSet.FindField(fld_ID)) {
        ShowWorkRequest(nullptr, id->IsNull() ? kest::TRequestRef::current() : kest::TRequestRef::id(id->AsInteger()),
                        true);
    }
}

// Gives the ID text of the selected request. An empty string means there is none, and callers such
// as ShowItem and showDetailView then do nothing.
QString TPevForm::CurrentID() const
{
    if (!hasRows(currentView_)) {
        return {};
    }
    // The request of the row the user selected: the grid does not move the
    // view's record, so the ID comes from the row's own ID cell.
    if (const QString shown = Grid->SelectedText(fld_ID); !shown.isNull()) {
        return shown;
    }
    // Reached when the grid returns a null string, which differs from an empty one: an ID cell
    // that is present but blank has already been returned above.
    const TField* id = currentView_->FindField(fld_ID);
    return id ? id->AsString() : QString();
}

// Gathers the user's rights, the state of the rows and the hooks that are installed into one
// input. The rule itself is in TMainCommands::Enabled, so a new condition needs a field here and a
// test there.
void TPevForm::UpdateCommands()
{
    TMainCommandInput in;
    in.MayEnter = TMainCommands::MayEnter(programState().Permissions.Rights(), programState().Permissions.Level());
    in.HasRecords = hasRows(currentView_);
    in.CurrentID = CurrentID();
    in.ListWindows = bool(hooks().OpenList);
    in.DetailView = bool(hooks().OpenDetailView);
    in.DataProperties = bool(hooks().ShowDataProperties);
    in.ReportWindows = bool(hooks().OpenReport);
    in.ChartWindows = bool(hooks().OpenChart);
    kest::commands::EnableCommands(*this, TMainCommands::Commands(), TMainCommands::Enabled(in));
}

// Brings the commands up to date first, then rewords three items for the row the menu opens on.
void TPevForm::PopupOpenPopup()
{
    UpdateCommands();
    const bool records = hasRows(currentView_);
    const QStringList captions = TMainCommands::PopupCaptions(records, CurrentID());
    // The order must match PopupCaptions, because items and captions are paired by index:
    // captions[0] goes to Details2, and the list needs at least three entries.
    const Cmd items[] = {Cmd::Details2, Cmd::ViewDetail2, Cmd::PrintDetail2};
    for (int i = 0; i < 3; ++i) {
        if (QAction* item = ItemOf(*this, items[i])) {
            item->setText(captions[i]);
        }
    }
}

// The callers fix what Action means: 0 views, 1 prints and 2 sends. With AllRecords the opener
// gets no ID and the view's own title; otherwise it gets the selected ID and that request's title.
void TPevForm::showDetailView(bool AllRecords, int Action)
{
    const auto& opener = hooks().OpenDetailView;
    if (!opener || !currentView_ || !currentView_->Active()) {
        return;
    }
    // Handled before the ID is looked up, so the commands for the whole view also work with no row
    // selected.
    if (AllRecords) {
        opener(*currentView_, QString(), QString(), Action, 1, {}, currentView_->GetTitle());
        return;
    }
    const QString id = CurrentID();
    if (id.isEmpty()) {
        return;
    }
    // Stays an empty function when printing, so just the viewing action offers a way into the
    // request window.
    std::function<void(TDataSet&, TQuorTableCache*)> edit;
    if (Action == 0) {
        edit = OpenRequestFromView;
    }
    // The view stands on a record of its own, not on the selected row.
    opener(*currentView_, id, QString(), Action, 1, edit, WorkRequestTitleOf(id));
}

void TPevForm::ViewDetailClick()
{
    showDetailView(false, 0);
}

void TPevForm::PrintDetail1Click()
{
    showDetailView(false, 1);
}

void TPevForm::ViewAllDetail1Click()
{
    showDetailView(true, 0);
}

void TPevForm::Send1Click()
{
    showDetailView(true, 2);
}

void TPevForm::OpenListView()
{
    // The view goes as a pointer and is not tested here, so the hook can receive null. The hooks
    // below that take a reference are called only after currentView_ has been tested.
    if (hooks().OpenViewFile) {
        hooks().OpenViewFile(ButtonOf(*this, Cmd::OpenView), currentView_, 0);
    }
}

void TPevForm::SaveAsClick()
{
    if (hooks().SaveViewAs && currentView_) {
        hooks().SaveViewAs(*currentView_, ButtonOf(*this, Cmd::SaveAs));
    }
}

void TPevForm::List1Click()
{
    if (hooks().OpenList && currentView_) {
        hooks().OpenList(*currentView_, currentView_->GetTitle(), ButtonOf(*this, Cmd::List));
    }
}

void TPevForm::Crosstabs1Click()
{
    if (hooks().OpenCrosstab && currentView_) {
        hooks().OpenCrosstab(*currentView_, ButtonOf(*this, Cmd::Crosstab));
    }
}

void TPevForm::FindBtnClick()
{
    if (hooks().QuickFind) {
        hooks().QuickFind();
    }
}

// The true passed here differs from UpdateDetail, which calls the same function with false when a
// row is clicked. An ID that yields no number does nothing.
void TPevForm::TreeButtonClick()
{
    if (const std::optional<int> number = TMainCommands::RequestNumber(CurrentID())) {
        ShowProjectTree(*number, true);
    }
}

// SelectTab calls this with page -1 after each completed switch. During the switch InTabChange
// makes it return, as the view and the tab label may not match yet.
void TPevForm::ShowTabDataProperties(int Page)
{
    if (!hooks().ShowDataProperties || !currentView_ || State.InTabChange) {
        return;
    }
    const QString label = TabList.GetTabLabel(NoteBook->TabIndex());
    // The text from the first " -" on is cut off: "Open Requests - 12" becomes "Open Requests". A
    // label without it is used whole.
    const qsizetype dash = label.indexOf(QStringLiteral(" -"));
    // The dialog's caption reads "Data Properties - KestView Open Requests".
    hooks().ShowDataProperties(this, QStringLiteral("KestView ") + (dash < 0 ? label : label.left(dash)).trimmed(),
                               *currentView_, Page);
}

void TPevForm::PrintButtonClick()
{
    if (hooks().OpenReport && currentView_) {
        hooks().OpenReport(*currentView_, currentView_->GetTitle(), ButtonOf(*this, Cmd::PrintReport),
                           printPortrait_, false);
    }
}

void TPevForm::ReportDesigner1Click()
{
    // The same hook as PrintButtonClick uses; the last argument, true here and false there, tells
    // the two commands apart.
    if (hooks().OpenReport && currentView_) {
        hooks().OpenReport(*currentView_, currentView_->GetTitle(),
                           ButtonOf(*this, Cmd::Report), printPortrait_, true);
    }
}

void TPevForm::ChartButtonClick()
{
    if (hooks().OpenChart && currentView_) {
        hooks().OpenChart(*currentView_, ButtonOf(*this, Cmd::Chart));
    }
}

void TPevForm::PrinterSetup1Click()
{
    (void)ExecutePrinterSetup(printPortrait_);
}

// The order counts: SetTitleFont derives the title from the grid's font, so the grid changes
// first. Widths measured in the old font are then dropped, and the refresh fits the window to the
// new ones.
void TPevForm::Font1Click()
{
    QFontDialog dialog(Grid->font(), this);
    if (kest::execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    Grid->setFont(dialog.selectedFont());
    SetTitleFont();
    CheckBoldMenuItems(Grid, {BoldFont1, BoldFont2});
    Grid->ResetContentWidths();
    DoRefreshSqueeze();
}

void TPevForm::BoldFontClick()
{
    // Both items are checkable: Qt flipped the one clicked; ToggleFormBold
    // reads the first as it was.
    if (auto* sender = qobject_cast<QAction*>(QObject::sender())) {
        // Clicking BoldFont2 while both are off turns it on, so BoldFont1 is set to off, the state
        // before the click. If BoldFont1 was clicked, this undoes Qt's flip.
        BoldFont1->setChecked(!sender->isChecked());
    }
    ToggleFormBold(*this, {BoldFont1, BoldFont2});
    Grid->RefreshData();
    FitWindowToGrid();
}

// Remembers the column for QuickSortClick and QuickFilterClick, whichever button was pressed, and
// opens the menu for the right button alone. The view is kept by address, so it must still exist
// when an item is chosen.
void TPevForm::ShowQuickSortFilter(TFilterTable& View, const QString& FieldName, QWidget* Owner, QPoint Global,
                                   Qt::MouseButton Button)
{
    quickOwner_ = Owner;
    quickView_ = &View;
    quickField_ = FieldName;
    if (Button != Qt::RightButton) {
        return;
    }
    QuickFilter->setText(TMainCommands::QuickFilterCaption(View.HasFilter(FieldName)));
    // An existing filter can be removed without any hook, but adding one needs AddQuickFilter.
    QuickFilter->setEnabled(View.HasFilter(FieldName) || bool(hooks().AddQuickFilter));
    QuickSort->setText(TMainCommands::QuickSortCaption(View.HasSort(FieldName)));
    QuickSortFilt->popup(Global);
}

void TPevForm::QuickSortClick()
{
    if (!quickOwner_ || !quickView_) {
        return;
    }
    if (quickView_->HasSort(quickField_)) {
        quickView_->RemoveSort(quickField_);
    } else {
        // The new field joins the end of the list, after the sorts already there.
        quickView_->Sorts.append(quickField_);
    }
    quickView_->SortChanged = true;
    clickFormsRefreshButton(quickOwner_);
}

void TPevForm::QuickFilterClick()
{
    if (!quickOwner_ || !quickView_) {
        return;
    }
    bool changed = false;
    // The item's caption decides the direction: text starting with "Add" adds, anything else
    // removes. QuickFilterCaption must therefore keep that first word.
    if (!QuickFilter->text().startsWith(QLatin1String("Add"))) {
        // A column may carry several conditions, so removal repeats until HasFilter finds none.
        while (quickView_->HasFilter(quickField_)) {
            quickView_->RemoveFilter(quickField_);
        }
        changed = true;
    } else if (hooks().AddQuickFilter) {
        // A false result leaves the view unmarked and saves the refresh.
        changed = hooks().AddQuickFilter(*quickView_, quickField_);
    }
    if (changed) {
        quickView_->ConditionsChanged = true;
        clickFormsRefreshButton(quickOwner_);
    }
}

// This window refreshes itself directly in mode 2, which reapplies the view's conditions. Another
// owner is sent the filter notice and refreshes in its own way.
void TPevForm::clickFormsRefreshButton(QWidget* Owner)
{
    if (Owner == this) {
        RefreshView(2);
        return;
    }
    SendAppNotify(Owner, anFilter, 0);
}
