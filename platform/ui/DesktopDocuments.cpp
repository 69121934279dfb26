/*
 * Installs an opener that turns a local path into a file URL for QDesktopServices.
 */
#include "DesktopDocuments.h"

#include "platform/sys/DocumentOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace kest {

void installDesktopOpener()
{
    setDocumentOpener([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

} // namespace kest
