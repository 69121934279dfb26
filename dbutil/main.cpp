// KestAdm, the database utility.

#include "AdmCommandLine.h"
#include "BackupForm.h"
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
} // namespace

int main(int argc, char** argv)
{
    TAdmApplication app(argc, argv);
    kest::setUpProgram();
    // SQL mode's databases are reached through this driver.
    kest::db::pg::registerDriver();
    // The tables hold the dictionary's column names (Type_, not _Type), as
    // the client reads them: without this every name looked up found nothing.
    ApplySQLFieldNames();

    // A utility already running comes to the front; this start ends.
    TSingleInstance instance;
    if (!instance.claim()) {
        return 0;
    }
    // An unattended start has nobody at the screen: every box it would show,
    // from the command line on, goes to standard error and is not waited on.
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (arg.compare(QStringLiteral("/A"), Qt::CaseInsensitive) == 0
            || arg.compare(QStringLiteral("/Autorun"), Qt::CaseInsensitive) == 0) {
            kest::setMessageBoxHandler({});
        }
    }
    const TAdmCommandLine line = TAdmCommandLine::parse(QCoreApplication::arguments());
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
