#pragma once
// The decisions of the new-tab dialog, apart from its widgets: what its
// lists hold and select, when OK can be pressed, and which labels it refuses.

#include <QString>
#include <QStringList>

class TNewTabRules {
public:
    // A blank entry (the front) followed by TabNames less their first Skip entries.
    static QStringList PositionItems(const QStringList& TabNames, int Skip);
    // The selected position entry: the last for a new tab (TabIndex -1),
    // else the entry in front of tab TabIndex; always within the items.
    static int PositionSelection(const QStringList& TabNames, int TabIndex, int Skip);
    // The selected record set: the fourth ("All Open Records") for -1.
    static int RecordSetSelection(int RecordSetIndex, int RecordSetCount);
    // OK needs a label, and a list file name when a list file is the source.
    static bool OkEnabled(const QString& Label, bool ListFileChosen, const QString& ListFileName);
    // The "Duplicate Tab Name" text when ExistingNames holds Label
    // (letter case ignored); empty when the label is free.
    static QString DuplicateText(const QStringList& ExistingNames, const QString& Label);
};
