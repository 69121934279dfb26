#include "ClientAssembly.h"

#include "client/main/MainWindowSetup.h"
#include "data/windows/AppUtils.h"
#include "views/charts/ChartForm.h"
#include "views/lists/ListWindowInstall.h"
#include "views/mail/SaveNotifier.h"
#include "views/options/OptsForm.h"
#include "views/reports/PrtImage.h"
#include "views/templates/DetailViewInstall.h"

namespace kest::program {

void assembleClient()
{
    // The views' scans compute the calculated fields (Days Open, Due Date,
    // ...) that a sort or filter names, each table with its own window's
    // helper.
    TMyAppUtils::InstallFilterTableHooks(nullptr);
    kest::mainwin::installMainWindow();
    kest::views::installDetailView();
    // The list windows offer what the report and chart windows offer, so
    // those come first.
    kest::views::installChartWindows();
    kest::views::installReportWindows();
    kest::views::installListWindows();
    InstallSaveNotifier();
    InstallUserOptions();
}

} // namespace kest::program
