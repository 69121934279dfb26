/*
 * Pure functions that turn the caller's lists and indexes into what the new-tab dialog shows,
 * keeping selections inside the lists.
 */
#include "client/dialogs/NewTabRules.h"

#include <algorithm>

QStringList TNewTabRules::PositionItems(const QStringList& TabNames, int Skip)
{
    return QStringList{QString()} + TabNames.mid(std::clamp(Skip, 0, int(TabNames.size())));
}

int TNewTabRules::PositionSelection(const QStringList& TabNames, int TabIndex, int Skip)
{
    // Names A, B, C with Skip 1 give blank, B, C: TabIndex 2 selects entry 1, B, and -1 selects C.
    const int last = int(PositionItems(TabNames, Skip).size()) - 1;
    return TabIndex < 0 ? last : std::clamp(TabIndex - Skip, 0, last);
}

int TNewTabRules::RecordSetSelection(int RecordSetIndex, int RecordSetCount)
{
    // With two record sets, -1 becomes 3 and is clamped to 1; with none, the result is -1, no
    // selection.
    const int wanted = RecordSetIndex < 0 ? 3 : RecordSetIndex;
    return RecordSetCount <= 0 ? -1 : std::clamp(wanted, 0, RecordSetCount - 1);
}

bool TNewTabRules::OkEnabled(const QString& Label, bool ListFileChosen, const QString& ListFileName)
{
    return !Label.isEmpty() && (!ListFileChosen || !ListFileName.isEmpty());
}

QString TNewTabRules::DuplicateText(const QStringList& ExistingNames, const QString& Label)
{
    if (!ExistingNames.contains(Label, Qt::CaseInsensitive)) {
        return QString();
    }
    return QStringLiteral("There is already a tab named:  ") + Label + QStringLiteral(".\r\rPlease choose another tab name.");
}
