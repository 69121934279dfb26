#include "ListWindowInstall.h"

#include "CrossTabForm.h"
#include "QuickFilter.h"
#include "QuickSearchForm.h"

#include "client/main/ViewWindowHooks.h"
#include "controls/bars/SpeedBtn.h"
#include "data/views/CheckedOpen.h"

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
    const auto prepare = list.BeforeOpen;
    list.AssignTable(View);
    list.BeforeOpen = prepare;
    bool saved = false;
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
    auto& hooks = kest::mainwin::viewWindowHooks();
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
}

} // namespace kest::views
