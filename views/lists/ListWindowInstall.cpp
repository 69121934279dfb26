/*
 * Connects the main window's hooks to the list and crosstab windows and saves a view through a
 * list window that stays hidden. Installing only stores functions; windows are created later, when
 * a hook is called. The report and chart hooks depend on what the view seams hold at that moment,
 * so those must be filled first. Saving works on a copy of the view, opened with the list window's
 * own preparation.
 */
#include "ListWindowInstall.h"

#include "CrossTabForm.h"
#include "DataPropForm.h"
#include "QuickFilter.h"
#include "QuickSearchForm.h"
#include "ViewSeams.h"

#include "client/app/ClientSeams.h"
#include "controls/bars/SpeedBtn.h"
#include "data/settings/StartupGlobals.h"
#include "data/routines/CheckedOpen.h"

#include <memory>

namespace kest::views {

bool SaveViewAsList(TFilterTable& View, TSpeedBtn* Button)
{
    if (Button) {
        Button->SetDown(true);
    }
    // The window is never shown: its view is a copy of View with the
    // window's own preparation, read for the exports.
    std::unique_ptr<TCrossTabForm> form(CreateListWindow());
    TFilterTable& list = form->View();
    // The handler is kept across AssignTable and put back, so the copy opens with the list
    // window's preparation whatever the assignment did to it.
    const auto prepare = list.BeforeOpen;
    list.AssignTable(View);
    list.BeforeOpen = prepare;
    bool saved = false;
    // The layout is copied only once the table is open. If opening fails, nothing is written, the
    // button is still released and the result is false.
    if (OpenTableChecked(list)) {
        TFilterTable::CopyFieldLayout(list, View, true);
        saved = form->SaveViewAs();
    }
    if (Button) {
        Button->SetDown(false);
    }
    return saved;
}

void installListWindows()
{
    auto& hooks = kest::changeClientSeams();
    hooks.OpenList = [](TFilterTable& View, const QString& Title, TSpeedBtn* Button) -> QWidget* {
        TCrossTabForm* form = CreateListWindow();
        form->ShowList(View, Title, Button);
        return form;
    };
    hooks.OpenCrosstab = [](TFilterTable& View, TSpeedBtn* Button) -> QWidget* {
        TCrossTabForm* form = CreateCrosstabWindow();
        form->ShowCrosstab(View, Button);
        return form;
    };
    hooks.OpenViewFile = [](TSpeedBtn* Button, TFilterTable* View, int Kind) {
        return OpenViewFile(Button, View, Kind);
    };
    hooks.QuickFind = [] { return ShowQuickFind(); };
    hooks.SaveViewAs = SaveViewAsList;
    hooks.AddQuickFilter = AddQuickFilter;
    hooks.EnableDataProperties = [](QWidget* Owner, bool Enabled) {
        // No dialog is created just to be enabled or disabled; without one the call does nothing.
        if (TDataPropForm* dialog = DataPropForm()) {
            if (Enabled) {
                dialog->EnableForOwner(Owner);
            } else {
                dialog->DisableForOwner(Owner);
            }
        }
    };
    hooks.CloseDataProperties = [] {
        if (TDataPropForm* dialog = DataPropForm(); dialog != nullptr && dialog->isVisible()) {
            dialog->close();
        }
    };
    hooks.ShowDataProperties = [](QWidget* Owner, const QString& Title, TFilterTable& View, int Page) {
        // Page -1 only reloads a dialog the user left open.
        if (Page < 0 && !(DataPropForm() && DataPropForm()->isVisible())) {
            return;
        }
        ShowDataProperties(Owner, Title, View, 3, Page, programState().DefaultColumnList, nullptr);
    };
    // The report and chart windows are installed before the list windows;
    // the main window offers what the list windows offer.
    if (kest::viewSeams().ShowReportDesigner) {
        hooks.OpenReport = [](TFilterTable& View, const QString& Title, TSpeedBtn* Button, bool Portrait,
                              bool Design) -> QWidget* {
            bool portrait = Portrait;
            // The seam is looked up again at each call; the test above only decides whether the
            // main window gets the hook at all.
            return kest::viewSeams().ShowReportDesigner(View, Title, Button, portrait, Design);
        };
    }
    if (kest::viewSeams().ShowChartWindow) {
        hooks.OpenChart = [](TFilterTable& View, TSpeedBtn* Button) -> QWidget* {
            return kest::viewSeams().ShowChartWindow(View, nullptr, Button);
        };
    }
}

} // namespace kest::views
