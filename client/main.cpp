// Kest, the client.

#include "data/gui/BusyWindow.h"
#include "data/settings/KestParam.h"
#include "platform/pg/PgDriver.h"
#include "platform/ui/ProgramSetup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kest::setUpProgram();
    // SQL mode's databases are reached through this driver.
    kest::db::pg::registerDriver();
    // Scans and crosstab builds mark their window busy.
    kest::installBusyWindowHook();

    TKestParam params;
    params.SetItems({"/File", "/F", "/Trace", "/T", "/P", "/Path", "/Sql", "/Halt"});
    params.onMatch = [](TKestParam& sender, bool&) {
        const int match = sender.MatchIndex();
        const QString name = match >= 0 ? sender.Items()[match] : QString();
        if (name == "/File" || name == "/F" || name == "/P" || name == "/Path" || name == "/Halt") {
            QString value;
            sender.NextParam(value, QString(), true, QStringLiteral("Missing value for "));
        }
    };
    // False only when a handler stopped the walk; the handlers act on their own switches.
    (void)params.Parse();
    return 0;
}
