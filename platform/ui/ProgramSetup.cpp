/*
 * Settles process-wide state at start-up: the time zone, the settings identity, the interface
 * hooks and how one signal is treated.
 */
#include "ProgramSetup.h"

#include "platform/ui/DesktopDocuments.h"
#include "platform/ui/Dialogs.h"
#include "platform/sys/TimeZone.h"

#include <QCoreApplication>

#include <csignal>

namespace kest {
void setUpProgram()
{
    settleTimeZone();
    // All three programs share one settings key.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    installWidgetMessageBox();
    installDesktopOpener();
}

void failWritesAtTheFileSizeLimit()
{
    // Ignored, the signal leaves write() to fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
}
} // namespace kest
