// Kestup, the client updater.

#include "UpdateClientForm.h"
#include "platform/sys/Seams.h"
#include "platform/ui/ProgramSetup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kest::setUpProgram();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        // Nobody can answer a box without a screen: it goes to standard error.
        kest::setMessageBoxHandler({});
    }
    TUpdateClientForm form;
    return form.FormCreate(QCoreApplication::arguments());
}
