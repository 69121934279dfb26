#pragma once
// Quick Find without widgets: which fields of the work-request table are
// searched, the conditions that find a text in any of them, the result
// window's title, and what the dialog keeps for the rest of the program run.

#include <QString>
#include <QStringList>

class TDataSet;
class TFilterTable;

namespace kest::views {

// The field bit of fields that are never shown.
constexpr int NeverShownTag = 0x8000;

// The searched fields of LogTable, sorted by name: its string and memo
// fields that are shown and not calculated; the description only with
// Description, the resolution only with Resolution.
QStringList QuickFindFields(const TDataSet& LogTable, bool Description, bool Resolution);

// Makes Tab's conditions find Text anywhere in any of Fields, case
// ignored. Without fields the conditions let no record through (no
// request has the ID 0), so a table without text fields finds nothing.
void ApplyQuickFind(TFilterTable& Tab, const QStringList& Fields, const QString& Text);

// The result window's title panel.
QString QuickFindTitle(const QString& Text);

// What the dialog remembers between openings within one program run (the
// program's seam reset forgets it).
struct TQuickFindMemory {
    QString Text;
    QStringList History;   // newest first
    int RecordSet = 3;     // "All Open Records"
};
TQuickFindMemory& QuickFindMemory();

} // namespace kest::views
