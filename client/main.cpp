// Kest, the client.

#include "client/app/KestApplication.h"
#include "client/app/ProgramBody.h"
#include "client/main/MainWindowSetup.h"
#include "views/lists/ListWindowInstall.h"
#include "views/templates/DetailViewInstall.h"
#include "views/mail/SaveNotifier.h"

int main(int argc, char** argv)
{
    TKestApplication app(argc, argv);
    kest::shell::prepareProgram();
    kest::mainwin::installMainWindow();
    kest::views::installDetailView();
    kest::views::installListWindows();
    InstallSaveNotifier();
    return kest::shell::RunProgram(TKestApplication::arguments());
}
