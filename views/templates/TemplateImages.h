#pragma once
// The pictures HTML output names: which are local files of the template
// folder (to attach them when the output is mailed) and the output without
// them. A picture is read only from inside the template folder.

#include <QString>
#include <QStringList>

namespace kest::views {

// True for a source that begins with "http:", "https:" or "www." (case ignored).
bool IsWebAddress(const QString& Source);
// The lines with every tag that spans lines joined onto one line (parts
// separated by a blank); a tag left open on the last line ends there.
QStringList JoinTagLines(const QStringList& Lines);
// The canonical path of a picture the template names, or empty when the
// file does not exist or lies outside Dir (such as "../x" or an absolute path).
QString TemplatePicturePath(const QString& Dir, const QString& Source);
// Adds to Files the path of every local picture of an img tag in Lines
// (web addresses and pictures outside Dir are left out).
void ListLocalImages(const QStringList& Lines, QStringList& Files, const QString& Dir);
// Out := Lines without the img tags of local pictures; tags of web pictures stay.
void StripLocalImages(const QStringList& Lines, QStringList& Out);

} // namespace kest::views
