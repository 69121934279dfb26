/*
 * Answers, from one flag set at construction, what differs between a list window and a crosstab
 * window: names, save file types, width and reactions to window messages. A save passes through
 * here twice: SaveTargetFor turns the dialog's choice into a kind of output, then Saved is told
 * the outcome and may move CurrentFile, which decides whether the next Save has to ask for a name.
 */
#include "CrossTabLogic.h"

#include "client/app/WindowMessages.h"

QString TCrossTabLogic::ViewKind() const
{
    return isList_ ? QStringLiteral("List") : QStringLiteral("Crosstab");
}

QString TCrossTabLogic::IconName() const
{
    return isList_ ? QStringLiteral("LIST") : QStringLiteral("XTAB");
}

QString TCrossTabLogic::SaveTitle() const
{
    return isList_ ? QStringLiteral("Save List") : QStringLiteral("Save Crosstab");
}

QStringList TCrossTabLogic::SaveFilters() const
{
    const QString csv = QStringLiteral("CSV (Comma Separated Values) Files (*.csv)|*.csv");
    const QString html = QStringLiteral("HTML Files (*.htm;*.html)|*.htm;*.html");
    if (isList_) {
        return {QStringLiteral("Lists (*.qkl)|*.qkl"), csv, QStringLiteral("Text Files (*.txt)|*.txt"),
                QStringLiteral("RTF Files (*.rtf)|*.rtf"), html};
    }
    return {QStringLiteral("Crosstabs (*.qkx)|*.qkx"), csv, html};
}

QStringList TCrossTabLogic::FileExtensions() const
{
    if (isList_) {
        return {QStringLiteral(".qkl"), QStringLiteral(".csv"), QStringLiteral(".txt"), QStringLiteral(".rtf"),
                QStringLiteral(".htm")};
    }
    return {QStringLiteral(".qkx"), QStringLiteral(".csv"), QStringLiteral(".htm")};
}

// The index is read by position, so SaveFilters and FileExtensions must keep the same length and
// order, view file first and CSV second. In a list 3 to 5 are documents; in a crosstab only 3 is,
// so 4 gives the view file, as 0 does.
TCrossTabLogic::TSaveTarget TCrossTabLogic::SaveTargetFor(int FilterIndex) const
{
    if (FilterIndex == 2) {
        return stCsv;
    }
    if (FilterIndex > 2 && FilterIndex <= FileExtensions().size()) {
        return stDocument;
    }
    return stViewFile;
}

void TCrossTabLogic::Saved(TSaveTarget Target, const QString& FileName, bool Succeeded)
{
    if (Target == stViewFile && Succeeded) {
        CurrentFile = FileName;
    }
}

// The match is case-sensitive. "Open Work List" gives "Open Work", while "List of Parts List"
// stays whole: the word is first found at 0, and 0 + 4 is not the title's length.
QString TCrossTabLogic::DocumentTitle(const QString& ViewTitle) const
{
    const QString kind = ViewKind();
    const int at = ViewTitle.indexOf(kind);
    if (at >= 0 && at + kind.size() == ViewTitle.size()) {
        QString title = ViewTitle.left(at);
        while (title.endsWith(u' ')) {
            title.chop(1);
        }
        return title;
    }
    return ViewTitle;
}

bool TCrossTabLogic::MayClose(int Answer, bool Saved)
{
    constexpr int yes = 6;
    constexpr int cancel = 2;
    if (Answer == cancel) {
        return false;
    }
    if (Answer == yes) {
        return Saved;
    }
    return true;
}

// With a border of 20 and content of 300 a fitted window gets 326; an empty crosstab is then
// raised to 400, a list keeps 326.
int TCrossTabLogic::WindowWidth(bool FitWidth, int Border, int Content, int Current, bool Empty) const
{
    int width = FitWidth ? Border + Content + 6 : Current;
    if (!isList_ && Empty && width < 400) {
        width = 400;
    }
    return width;
}

int TCrossTabLogic::NotifyActions(int Code) const
{
    // Bits 1 + 4 + 8 = 13; anSort thus gives a list 13 + 2 + 64 = 79 and a crosstab 13 + 256 =
    // 269.
    const int sortCommon = naRemeasure | naForgetTargets | naReapply;
    switch (Code) {
    case anColumns:
        return isList_ ? naRemeasure | naSaveDefaultWidths | naRedisplay
                       : naRemeasure | naSaveVisibleColumns | naRefresh;
    case anSort:
        return isList_ ? sortCommon | naSaveDefaultWidths | naRedisplay : sortCommon | naGridReread;
    case anCrosstab:
    case anFilter:
        return isList_ ? sortCommon | naSaveDefaultWidths | naRedisplay
                       : sortCommon | naForgetVisibleColumns | naRefresh;
    case anRules:
        return isList_ ? naRemeasure | naApplyRules | naRefresh
                       : naRemeasure | naApplyRules | naDefaultTitle | naRefresh;
    case anRecordsChanged:
        return isList_ ? naRefreshChanged : naNone;
    case anTargets:
        return naForgetTargets | naRefreshOrRedisplay;
    case anTableChanged:
        return naTakeTableChange;
    case anReopenChangeTable:
        return naChangeTableStale;
    default:
        return naNone;
    }
}
