#pragma once
// The replaceable edge through which a document is opened with the
// desktop's program for it. The programs install the desktop opener of
// platform/ui at start; tests record the requests instead.

#include <QString>
#include <functional>

namespace kest {

// Asks the desktop to open the file with its program; true when the request
// was handed over. Callers decide beforehand whether a file may be opened.
[[nodiscard]] bool openDocument(const QString& path);
using DocumentOpener = std::function<bool(const QString& path)>;
// Installs the opener; an empty function restores the fallback, which opens
// nothing, writes the request to standard error and returns false.
void setDocumentOpener(DocumentOpener opener);

} // namespace kest
