#include "ProgramSetup.h"

#include "platform/ui/DesktopDocuments.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>

namespace kest {
void setUpProgram()
{
    // All three programs share one settings key.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    installWidgetMessageBox();
    installDesktopOpener();
}
} // namespace kest
