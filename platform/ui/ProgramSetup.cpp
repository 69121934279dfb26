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
    // A file at the size limit (a quota, ulimit -f) must fail its write,
    // which the program reports as it reports a full disk, not end the
    // program without a word by the system's signal.
    std::signal(SIGXFSZ, SIG_IGN);
    // All three programs share one settings key.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    installWidgetMessageBox();
    installDesktopOpener();
}
} // namespace kest
