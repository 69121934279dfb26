/*
 * Decides, from the input alone, whether to ask about saving the tabs, with which text and under
 * which profile type. It saves nothing itself.
 */
#include "TabSaveCheck.h"

#include <QFileInfo>

const QString TTabSaveCheck::Caption = QStringLiteral("Confirm Save Tab Settings");

namespace {

bool sameFile(const QString& a, const QString& b)
{
    // Two empty names count as the same file, so a user without a file on a site without one is on
    // the default.
    if (a.isEmpty() || b.isEmpty()) {
        return a.isEmpty() && b.isEmpty();
    }
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

TTabSaveQuestion TTabSaveCheck::Decide(const TTabSaveInput& In)
{
    TTabSaveQuestion out;
    out.ProfileType = In.ProfileType;
    if (!In.TabsChanged) {
        return out;
    }
    const bool onDefault = sameFile(In.ProfileFile, In.DefaultTabFile);
    // The move to type 2 must come before the next check, which would otherwise end without a
    // question. Type 1 with both names empty and the private field present becomes 2 and asks.
    if (onDefault && In.ProfileType == 1 && In.HasPrivateField) {
        out.ProfileType = 2;
    }
    // The site's default profile is never overwritten from a client.
    if (out.ProfileType != 2 && onDefault) {
        return out;
    }
    out.Ask = true;
    if (out.ProfileType == 3 && !In.ProfileFile.isEmpty()) {
        // Paths are shown as they are: file names are case-sensitive here.
        out.Text = QStringLiteral("Save tab settings changes to ") + QFileInfo(In.ProfileFile).fileName() +
                   QStringLiteral("?\r\rFile: ") + In.ProfileFile + QStringLiteral("  ");
    } else {
        out.Text = QStringLiteral("Save tab settings changes?");
    }
    return out;
}
