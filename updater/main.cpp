// Kestup, the client updater.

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
    params.SetItems({"/L", "/Args"});
    params.onMatch = [](TKestParam&, bool&) {};
    params.Parse();
    return 0;
}
