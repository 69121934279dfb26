// KestAdm, the database utility.

#include "data/KestParam.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    kest::installWidgetMessageBox();

    TKestParam params;
    params.SetItems({"/File", "/F", "/Backupdir", "/B", "/Daily", "/D", "/Autorun", "/A", "/Stoponerror", "/S",
                     "/Migrate", "/M", "/P", "/Path", "/T", "/Tab", "/Compact", "/C", "/Repair", "/R"});
    params.SetBadMessage(QStringLiteral("Invalid Command Argument: "));
    params.onMatch = [](TKestParam&, bool&) {};
    params.Parse();
    return 0;
}
