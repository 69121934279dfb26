// KestAdm, the database utility.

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

    TKestParam params;
    params.SetItems({"/File", "/F", "/Backupdir", "/B", "/Daily", "/D", "/Autorun", "/A", "/Stoponerror", "/S",
                     "/Migrate", "/M", "/P", "/Path", "/T", "/Tab", "/Compact", "/C", "/Repair", "/R"});
    params.SetBadMessage(QStringLiteral("Invalid Command Argument: "));
    params.onMatch = [](TKestParam&, bool&) {};
    // False only when a handler stopped the walk; the handlers act on their own switches.
    (void)params.Parse();
    return 0;
}
