/*
 * Carries out the tab commands on a tab list it does not own and hands back the index to select.
 * An edit checks the label, adds a new tab, fills its view by the chosen source and only then
 * deletes the old tab, so old and new stand side by side for a while and indexes shift. A change
 * that succeeds sets TabsChanged, which the saving code reads later.
 */
#include "client/main/TabCommands.h"

#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorTabList.h"

#include "platform/sys/Exceptions.h"

#include <QFileInfo>

TTabCommands::TTabCommands(TQuorTabList& Tabs, TTable& LogTable, RecordSetApplier ApplyRecordSet)
    : tabs_(Tabs), logTable_(LogTable), applyRecordSet_(std::move(ApplyRecordSet))
{
}

QStringList TTabCommands::OtherLabels(int Index) const
{
    QStringList labels;
    for (int i = 0; i < tabs_.Count(); ++i) {
        if (i != Index) {
            labels.append(tabs_.GetTabLabel(i));
        }
    }
    return labels;
}

int TTabCommands::PositionEntry(int Index) const
{
    // The blank entry comes first, so entry n is the label of the nth other tab. With three tabs a
    // new tab selects entry 3, the last label; tab 1 selects entry 1, the label of tab 0.
    return Index < 0 ? int(OtherLabels(Index).size()) : Index;
}

void TTabCommands::makeView(TFilterTable& View, int Index, const TTabEdit& Edit, TFilterTable* CurrentView)
{
    switch (Edit.SourceKind) {
    case 1:
        if (CurrentView == nullptr) {
            throw ELogicError(QStringLiteral("There is no current tab to copy."));
        }
        View.AssignTable(*CurrentView);
        break;
    case 2: {
        if (Edit.ListFileName.isEmpty() || !QFileInfo(Edit.ListFileName).isFile()) {
            throw EFOpenError(QStringLiteral("Cannot find the list file \"%1\".").arg(Edit.ListFileName));
        }
        TIniMemo list(Edit.ListFileName);
        // The list is checked before anything is loaded from it; a throw here reaches EditTab,
        // which takes the half-made tab out again.
        TQuorTabList::CheckTabView(list, QString(), Edit.Label);
        if (!View.LoadFromIni(list, QString(), &logTable_, 0)) {
            throw ELogicError(QStringLiteral("The list file \"%1\" cannot be read.").arg(Edit.ListFileName));
        }
        break;
    }
    default:
        // Index is where the old tab stands after the insertion, not the index the user chose. For
        // a new tab it is negative and the view starts from the work-request table.
        if (TFilterTable* old = tabs_.GetTable(Index)) {
            View.AssignTable(*old);
        } else {
            View.AssignTable(logTable_);
            // A new tab starts as a plain view: neither filters nor sorts remain before the record
            // set is applied.
            View.SetSortOrFilter(false);
            View.Filters.FreeItems();
            View.Sorts.clear();
        }
        applyRecordSet_(View, Edit.RecordSetIndex);
        break;
    }
    // This comes last because the view may just have been copied or loaded from a source with its
    // own title.
    View.SetTitle(Edit.Description);
}

int TTabCommands::EditTab(int Index, const TTabEdit& Edit, TFilterTable* CurrentView)
{
    const bool modify = Index >= 0;
    if (modify && Index >= tabs_.Count()) {
        return -1;
    }
    int at = -1;
    try {
        if (Edit.Label.trimmed().isEmpty()) {
            throw ELogicError(QStringLiteral("A tab needs a label."));
        }
        // The tab's own label is not among the others, so an edit may keep it or change only its
        // letter case.
        if (OtherLabels(Index).contains(Edit.Label, Qt::CaseInsensitive)) {
            throw ELogicError(QStringLiteral("There is already a tab named \"%1\".").arg(Edit.Label));
        }
        const int others = int(OtherLabels(Index).size());
        int p = std::clamp(Edit.PositionIndex, 0, others);
        // The position counts the tabs without the old one, which is still in the list. Changing B
        // in A, B, C at position 1 gives p = 2, so the list becomes A, B, new, C.
        if (modify && p >= Index) {
            ++p;
        }
        // The new view takes its place beside the old tab; the old one goes
        // only once the new one is complete.
        at = p;
        makeView(tabs_.AddTab(Edit.Label, at), modify && at <= Index ? Index + 1 : Index, Edit, CurrentView);
    } catch (const Exception& e) {
        if (at >= 0) {
            tabs_.DeleteTab(at);
        }
        ShowMsgBox(modify ? QStringLiteral("Cannot Change Tab") : QStringLiteral("Cannot Add Tab"),
                   QStringLiteral("The tab \"%1\" cannot be made.\r\r").arg(Edit.Label) + e.Message, mtError, 0, mbOK);
        return -1;
    }
    if (modify) {
        // An insertion in front moved the old tab up by one. In the example the old tab is still
        // at 1; deleting it moves the new one from 2 to 1. At position 0 the old tab is at 2 and
        // the new one stays at 0.
        const int old = at <= Index ? Index + 1 : Index;
        tabs_.DeleteTab(old);
        if (old < at) {
            --at;
        }
    }
    programState().LoginInfo.TabsChanged = true;
    return at;
}

int TTabCommands::DeleteTab(int Index)
{
    if (Index < 0 || Index >= tabs_.Count() || tabs_.Count() <= 1) {
        return -1;
    }
    tabs_.DeleteTab(Index);
    programState().LoginInfo.TabsChanged = true;
    // With three tabs, deleting tab 2 selects tab 1, while deleting tab 0 selects the tab that
    // moved into its place.
    return std::min(Index, tabs_.Count() - 1);
}

QStringList TTabCommands::TabHints(bool LongHints) const
{
    QStringList hints;
    for (int i = 0; i < tabs_.Count(); ++i) {
        const QString title = tabs_.GetTable(i)->GetTitle();
        hints.append(LongHints ? tabs_.GetTabLabel(i) + u'|' + title : title);
    }
    return hints;
}

TTabMenuState TTabCommands::MenuState(bool AnyRight, int TabCount, bool TabsNeedSaving)
{
    TTabMenuState state;
    state.NewTab = AnyRight;
    state.ReloadTabs = AnyRight;
    state.ModifyTab = AnyRight && TabCount > 0;
    state.DeleteTab = AnyRight && TabCount > 1;
    state.SaveTabSettings = TabsNeedSaving;
    return state;
}
