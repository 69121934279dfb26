/*
 * Turns plain facts about a control, an address or a file into menu states, yes-or-no answers and
 * message texts. Nothing here keeps state between calls. Reading a file and wording its refusal
 * belong together: the result of the first, with the same limit, goes into the second.
 */
#include "MenuRules.h"

#include "platform/sys/TextCodec.h"

#include <QFile>
#include <QUrl>

namespace kest::menus {

TTextMenuState TextMenuState(const TTextMenuInput& In)
{
    TTextMenuState s;
    // The state returned here has everything off, so a caller needs to look only at Opens.
    if (!In.HasDataSet) {
        return s;
    }
    s.Opens = true;
    s.FileItems = In.IsMemo;
    // A combo counts as belonging to the main table whatever ForTable says, so it gets the notes
    // items too.
    const bool forTable = In.ForTable || In.IsCombo;
    s.RulesItem = forTable && In.HasRulesHandler;
    s.TableItem = In.IsCombo && In.HasTableHandler;
    s.NotesItems = forTable;
    const bool writable = !In.ReadOnly;
    s.Undo = In.CanUndo;
    s.Cut = writable && In.HasSelection;
    s.Copy = writable && In.HasSelection;
    s.Paste = writable && In.ClipboardHasText;
    s.Delete = writable && In.HasText;
    s.PasteFromFile = writable;
    return s;
}

QString TableItemCaption(const QString& TableLabel)
{
    if (TableLabel.isEmpty()) {
        return QStringLiteral("Table");
    }
    return TableLabel + QStringLiteral(" ") + QStringLiteral("Table") + QStringLiteral("...");
}

bool OptionsEnabled(int Level)
{
    return Level >= 0;
}

bool IsWebAddressAllowed(const QString& Address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it; blanks around it
    // are dropped first.
    const QUrl url(Address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString WebPageFailureText(int Result, const QString& Address)
{
    if (Result == WebNoAssociation || Result == 2) {
        return QStringLiteral("There is no associated web browser for the web site:\r\rAddress: ") + Address;
    }
    return QStringLiteral("Cannot open browser for web site:\r\rAddress: ") + Address;
}

TFileText ReadTextFileCapped(const QString& Path, qint64 Limit)
{
    TFileText r;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        return r;
    }
    // The size is checked by reading one byte past the limit, so a file
    // that grows meanwhile (or reports no size) is caught too.
    const QByteArray bytes = file.read(Limit + 1);
    // With a limit of 1048576, a file of exactly that size passes, while a longer one yields
    // 1048577 bytes and is refused.
    if (bytes.size() > Limit) {
        r.What = TFileText::TooLarge;
        return r;
    }
    // A read that broke off part way keeps the initial Unreadable, so partial text is never handed
    // on.
    if (file.error() != QFileDevice::NoError) {
        return r;
    }
    const QString text = kest::decodeText(bytes);
    r.What = TFileText::Read;
    r.Text = text;
    return r;
}

QString PasteFromFileRefusal(const TFileText& Result, const QString& Path, qint64 Limit)
{
    if (Result.What == TFileText::TooLarge) {
        // Whole kilobytes, rounded down: 1048576 shows as 1024 KB.
        return QStringLiteral("The file %1 is larger than %2 KB and cannot be pasted.").arg(Path).arg(Limit / 1024);
    }
    return QStringLiteral("The file %1 cannot be read.").arg(Path);
}

} // namespace kest::menus
