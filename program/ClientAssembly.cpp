#include "ClientAssembly.h"

#include "client/admin/AboutInfoForm.h"
#include "client/admin/Installer.h"
#include "client/admin/UpdateDBForm.h"
#include "client/app/ClientSeams.h"
#include "client/detail/ProbForm.h"
#include "client/dialogs/AboutBox.h"
#include "client/dialogs/BackReminder.h"
#include "client/dialogs/IntroForm.h"
#include "client/dialogs/LoginForm.h"
#include "client/dialogs/ReadmeForm.h"
#include "client/main/MainCommands.h"
#include "client/main/MainWindowSetup.h"
#include "data/routines/AppUtils.h"
#include "platform/ui/Dialogs.h"
#include "views/charts/ChartForm.h"
#include "views/lists/ListWindowInstall.h"
#include "views/mail/MailUtil.h"
#include "views/mail/SaveNotifier.h"
#include "views/options/OptsForm.h"
#include "views/reports/PrtImage.h"
#include "views/templates/DetailViewInstall.h"

namespace kest::program {

namespace {

// The dialogs and administrators' windows that the client's base (log-in,
// start-up, standard menus) opens but does not include.
void installBaseDialogs()
{
    ClientSeams& seams = changeClientSeams();
    seams.ShowLoginDialog = [](LoginLogic& Logic, const QString& ProposedUserID) {
        TLoginForm form(Logic, ProposedUserID);
        return kest::execDialog(form) == TLoginForm::TooManyFailures;
    };
    seams.CheckDatabaseUpgrade = CheckDatabaseUpgrade;
    seams.RunInstaller = RunInstaller;
    seams.ShowWelcome = [](QWidget* Owner) {
        // A Guest may not enter requests: the welcome offers no new one.
        std::function<void()> newRequest;
        if (TMainCommands::MayEnter(programState().Permissions.Rights(), programState().Permissions.Level())) {
            newRequest = [] { ShowWorkRequest(nullptr, kest::TRequestRef::newRequest(), true); };
        }
        ShowWelcome(Owner, std::move(newRequest));
    };
    seams.ShowReadme = [] { ShowReadme(false); };
    seams.ShowSystemInformation = ShowSystemInformation;
    seams.ShowAbout = ShowAbout;
    seams.ShowBackupReminder = ShowBackupReminder;
}

} // namespace

void assembleClient()
{
    installBaseDialogs();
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
    changeClientSeams().SendSmtpMail = SendMailSMTP;
    InstallSaveNotifier();
    InstallUserOptions();
}

} // namespace kest::program
