// What every tab view of the main window hears from it: the preparation of
// its rows, the progress of its scans, the busy state around them, and the
// title shown above the grid.

#include "PevForm.h"

#include "client/app/ClientSeams.h"
#include "client/app/FormBusy.h"
#include "client/app/WorkData.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/TitleFrame.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"

void TPevForm::prepareTabView(TFilterTable& Table)
{
    Table.SetOwner(this);
    // The views carry the work-request table's calculated fields, the markers among them.
    Table.BeforeOpen = [this](TDataSet& DataSet) { AppUtils->PrepareDataSet(DataSet); };
    Table.SetAutoCalcFields(true);
    Table.OnSortorFilter = [this](TFilterTable&) { SetSortFilterButtons(); };
    // A tab of one's own requests opens on the user who opens it and is
    // saved without a user, so a shared profile serves everybody.
    Table.BeforeIniOpenRange = &OpenOwnRange;
    Table.BeforeIniSaveRange = &SaveOwnRange;
    if (clientState().WorkData != nullptr) {
        Table.ChangeTable = &clientState().WorkData->TabChange;
        Table.ChangeFieldName = fld_Change_Id;
    }
    Table.BeforeScan = [this](TFilterTable&) { DisableProperties(); };
    Table.AfterScan = [this](TFilterTable&) { EnableProperties(); };
    Table.OnPercentStart = [this](TFilterTable& View) { TabPercentStart(View); };
    Table.OnPercentChange = [this](TFilterTable& View) { TabPercentChange(View); };
    Table.OnPercentStop = [this](TFilterTable& View) { TabPercentStop(View); };
    // On a database server a tab reads pages of rows by query, as the list
    // windows do, instead of walking the table.
    Table.SetUseQuery(programState().SQLMode);
}

void TPevForm::TabPercentStart(TFilterTable& View)
{
    StatusPanel->BeginProgress(QStringLiteral("Reading..."), View.GetRecordCount());
}

void TPevForm::TabPercentChange(TFilterTable& View)
{
    // The bar repaints the window on every step it draws.
    StatusPanel->SetProgress(View.ProgressCount);
}

void TPevForm::TabPercentStop(TFilterTable&)
{
    StatusPanel->EndProgress();
}

void TPevForm::DisableProperties()
{
    if (!State.FirstScreenDone) {
        return;
    }
    scanBusy_.push_back(std::make_unique<FormBusy>(*this));
    if (scanBusy_.size() == 1 && kest::clientSeams().EnableDataProperties) {
        kest::clientSeams().EnableDataProperties(this, false);
    }
}

void TPevForm::EnableProperties()
{
    // Only what a DisableProperties began is ended: a scan that started
    // before the first screen left nothing to undo.
    if (scanBusy_.empty()) {
        return;
    }
    scanBusy_.pop_back();
    if (scanBusy_.empty() && kest::clientSeams().EnableDataProperties) {
        kest::clientSeams().EnableDataProperties(this, true);
    }
}

void TPevForm::SetTitle1Click()
{
    TitlePanel->EditCaption();
}

void TPevForm::TitlePanelChange()
{
    if (!currentView_ || currentView_ == &LogTable || State.TabsLocked) {
        return;
    }
    const QString title = TitlePanel->caption();
    // An edit that gives the old text back keeps a change made before it
    // and not yet saved.
    currentView_->TitleChanged = currentView_->TitleChanged || title != currentView_->GetTitle();
    currentView_->SetTitle(title);
    UpdateTabHints();
}

void TPevForm::showEditedTab(int Select)
{
    onTabsChanged(Select);
    const TFilterTable* view = TabList.GetTable(Select);
    if (view != nullptr && view->GetTitle().isEmpty() && !TitlePanel->Editing()) {
        TitlePanel->EditCaption();
    }
}
