#include "ProgramBody.h"

#include "AppException.h"
#include "ControlledExit.h"
#include "ClientSeams.h"
#include "Login.h"
#include "ShellState.h"
#include "SplashForm.h"
#include "client/app/ClientState.h"
#include "WindowMessages.h"
#include "WorkData.h"

#include "controls/forms/FormList.h"
#include "controls/forms/QuorHints.h"
#include "data/gui/BusyWindow.h"
#include "data/gui/TraceForm.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "platform/pg/PgDriver.h"
#include "platform/sys/Seams.h"
#include "platform/ui/ProgramSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace kest::shell {

namespace {

// Platforms without a screen anybody looks at.
bool isHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QtMessageHandler previousHandler = nullptr;

void dropWindowlessNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// The application's title. The desktop would add a display name that is
// set to every window's title ("Login — Quorvin Kest"): the program sets
// none, as its windows' captions are whole.
void nameApplication()
{
    programState().AppInfo.Title = QStringLiteral("Quorvin Kest");
    QGuiApplication::setApplicationDisplayName(QString());
}

// The start-up's long steps take no events: a window the desktop has not
// put on the screen yet would stay a blank page until they end. Waits (a
// short while at most) until it is there, then paints it.
void paintWhenShown(QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    while (window.windowHandle() != nullptr && !window.windowHandle()->isExposed() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    window.repaint();
    QCoreApplication::processEvents();
}

} // namespace

void prepareProgram()
{
    kest::setUpProgram();
    kest::failWritesAtTheFileSizeLimit();
    nameApplication();
    // SQL mode's databases are reached through this driver.
    kest::db::pg::registerDriver();
    // Scans and crosstab builds mark their window busy.
    kest::installBusyWindowHook();
    // Tool tips follow the user's hint options; hints reach the status bar.
    InstallQuorHints();
    installControlledExit();
    if (isHeadless()) {
        // The seam's fallback: the box goes to standard error, unanswered.
        kest::setMessageBoxHandler({});
        // A platform without windows says so for every window it is asked
        // to raise or size; only what the program itself reports matters.
        previousHandler = qInstallMessageHandler(dropWindowlessNotices);
    }
}

TSplashForm* StartProgram(const QStringList& Arguments)
{
    QApplication::setQuitOnLastWindowClosed(true);
    nameApplication();
    programState().AppInfo.ProductName = QStringLiteral("Quorvin Kest 98");
    TSplashForm* splash = nullptr;
    try {
        // Not owned by anyone: the shell lives for the whole run.
        splash = new TSplashForm(Arguments);
        splash->show();
        paintWhenShown(*splash);
        if (clientState().TraceEnabled) {
            guiState().TraceForm = new TTraceForm;
            guiState().TraceForm->show();
            QCoreApplication::processEvents();
        }
        clientState().WorkData = std::make_unique<TWorkData>();
        kest::changeClientSeams().BroadcastRecordsChanged = [] { BroadcastToViews(nullptr, anRecordsChanged); };
        if (kest::isTerminating()) {
            kest::halt(0);
        }
        RunLogin(false);
        if (!programState().LoginInfo.LoggedIn) {
            clientState().WorkData.reset();
            delete splash;
            kest::halt(0);
        }
        if (const auto& create = kest::clientSeams().CreateMainWindow) {
            clientState().PevForm = create();
        }
        if (kest::isTerminating()) {
            kest::halt(0);
        }
        if (clientState().HaltStage == 5 || clientState().HaltStage == 6) {
            kest::halt(0);
        }
        return splash;
    } catch (const kest::HaltException&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (splash) {
            splash->AppException(error);
        } else {
            HandleAppException(error, {});
        }
    }
    kest::halt(0);
}

void DestroyProgramWindows(const QWidget* Shell)
{
    const QList<QPointer<QWidget>> windows = kest::forms::forms();
    for (auto at = windows.crbegin(); at != windows.crend(); ++at) {
        if (*at != nullptr && at->data() != Shell) {
            delete at->data();
        }
    }
}

int RunStartedProgram(TSplashForm* splash)
{
    try {
        QApplication::exec();
        TraceLine(QStringLiteral("halt"), QStringLiteral("Application run complete"));
        // A window writes what it keeps (its placement and size, fonts, grid
        // settings, zoom) as it is destroyed; closed windows that are only
        // hidden (the main and detail windows) would never be, as the
        // program ends without unwinding.
        DestroyProgramWindows(splash);
    } catch (const kest::HaltException&) {
        throw;
    } catch (...) {
        splash->AppException(std::current_exception());
    }
    kest::halt(0);
}

int RunProgram(const QStringList& Arguments)
{
    clientState().ProgramFile = QCoreApplication::applicationFilePath();
    return RunStartedProgram(StartProgram(Arguments));
}

} // namespace kest::shell
