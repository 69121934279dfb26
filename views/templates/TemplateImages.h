#pragma once
// The pictures HTML output names: which are local files of the template
// folder (to attach them when the output is mailed) and the output without
// them. A picture is read only from inside the template folder.

#include <QString>
#include <QStringList>

namespace kest::views {

// True for a source that begins with "http:", "https:" or "www." (case ignored).
bool IsWebAddress(const QString& Source);
// The canonical path of a picture the template names, or empty when the
// file does not exist or lies outside Dir (such as "../x" or an absolute path).
QString TemplatePicturePath(const QString& Dir, const QString& Source);
// Adds to Files the path of every local picture an img element of the HTML
// Lines shows, its source as written or percent-decoded (web addresses and
// pictures outside Dir are left out).
void ListLocalImages(const QStringList& Lines, QStringList& Files, const QString& Dir);
// Out := the HTML Lines without the img elements of local pictures (their
// start tags); those of web pictures stay.
void StripLocalImages(const QStringList& Lines, QStringList& Out);

} // namespace kest::views
