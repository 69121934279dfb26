// KestAdm, the database utility.

#include "AdmCommandLine.h"
#include "BackupForm.h"
#include "BackupFormState.h"
#include "RunLog.h"
#include "SingleInstance.h"
#include "data/tables/KestDB.h"
#include "platform/pg/PgDriver.h"
#include "platform/sys/Seams.h"
#include "platform/ui/ProgramSetup.h"

#include "data/services/MsgBox.h"
#include "platform/sys/Exceptions.h"

#include <QApplication>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace {
// The utility's application object. Its notify is the exception hook: an
// exception thrown by an event handler stops here and goes to the window,
// never into the event loop (which would end the program).
class TAdmApplication : public QApplication {
public:
    TAdmApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const kest::HaltException&) {
            throw;
        } catch (...) {
            if (OnException) {
                OnException(std::current_exception());
            } else {
                std::fputs("KestAdm: an exception reached the event loop with no handler installed\n", stderr);
            }
            return false;
        }
    }

    std::function<void(std::exception_ptr)> OnException;
};

// An unattended run that finds another utility on its server directory
// did nothing: it says so on standard error and in the run log, and the
// program ends with failure.
int refuseSecondRun(const QStringList& arguments)
{
    const TAdmCommandLine line = TAdmCommandLine::parse(arguments);
    TBackupFormState site;
    try {
        site.LoadAdminSettings(line, QCoreApplication::applicationDirPath());
    } catch (const Exception&) {
        // Without the settings there is no run log to write to: standard error still says why.
        site.serverDir = line.serverDir.isEmpty() ? QCoreApplication::applicationDirPath() : line.serverDir;
    }
    const QString text = QStringLiteral("Another database utility is running on the server directory %1: "
                                        "this unattended run did nothing.")
                             .arg(site.serverDir);
    std::fprintf(stderr, "KestAdm: %s\n", qPrintable(text));
    TRunLog log;
    log.setPath(site.runLogPath);
    if (log.OpenRunLog()) {
        log.writeLine(text, true);
        log.CloseRunLog();
    }
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    TAdmApplication app(argc, argv);
    kest::setUpProgram();
    kest::failWritesAtTheFileSizeLimit();
    // SQL mode's databases are reached through this driver.
    kest::db::pg::registerDriver();
    // The tables hold the dictionary's column names (Type_, not _Type), as
    // the client reads them: without this every name looked up found nothing.
    ApplySQLFieldNames();

    const QStringList arguments = QCoreApplication::arguments();
    // An unattended start has nobody at the screen: every box it would show,
    // from the command line on, goes to standard error and is not waited on.
    const bool unattended = TAdmCommandLine::autorunIn(arguments);
    if (unattended) {
        kest::setMessageBoxHandler({});
    }
    // A utility already running on this server directory comes to the front
    // and this start ends; an unattended run never ends as if it had done
    // its work.
    QString serverDir = TAdmCommandLine::serverDirIn(arguments);
    if (serverDir.isEmpty()) {
        serverDir = QCoreApplication::applicationDirPath();
    }
    TSingleInstance instance(serverDir);
    if (!instance.claim()) {
        if (unattended) {
            return refuseSecondRun(arguments);
        }
        instance.activateFirst();
        return 0;
    }
    const TAdmCommandLine line = TAdmCommandLine::parse(arguments);
    std::unique_ptr<TBackupForm> window;
    try {
        window = std::make_unique<TBackupForm>(line, QCoreApplication::applicationDirPath());
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Initialization Error"), e.Message, mtError, 0, mbOK);
        return 1;
    }
    TBackupForm& form = *window;
    app.OnException = [&form](std::exception_ptr error) { form.HandleAppException(error); };
    instance.onActivate = [&form] {
        form.showNormal();
        form.raise();
        form.activateWindow();
    };
    form.show();
    const int code = app.exec();
    app.OnException = {};
    return code;
}
