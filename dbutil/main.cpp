// KestAdm, the database utility.

#include "AdmCommandLine.h"
#include "BackupForm.h"
#include "SingleInstance.h"
#include "data/tables/KestDB.h"
#include "platform/pg/PgDriver.h"
#include "platform/sys/Seams.h"
#include "platform/ui/ProgramSetup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
    TBackupForm form(line, QCoreApplication::applicationDirPath());
    instance.onActivate = [&form] {
        form.showNormal();
        form.raise();
        form.activateWindow();
    };
    form.show();
    return app.exec();
}
