// Kest, the client.

#include "client/app/KestApplication.h"
#include "client/app/ProgramBody.h"
#include "client/main/MainWindowSetup.h"
#include "views/charts/ChartForm.h"
#include "views/reports/PrtImage.h"
#include "views/lists/ListWindowInstall.h"
#include "views/templates/DetailViewInstall.h"
#include "views/mail/SaveNotifier.h"
#include "views/options/OptsForm.h"

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is made and before arguments() is read,
    // and it must outlive RunProgram.
    TKestApplication app(argc, argv);
    kest::shell::prepareProgram();
    kest::mainwin::installMainWindow();
    kest::views::installDetailView();
    kest::views::installChartWindows();
    kest::views::installReportWindows();
    kest::views::installListWindows();
    InstallSaveNotifier();
    InstallUserOptions();
    // The installs above run first, so their windows are in place when the program body starts.
    return kest::shell::RunProgram(TKestApplication::arguments());
}
