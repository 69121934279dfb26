#pragma once
// The texts the detail window shows about its request besides the field
// editors: the caption, the page captions, the note label, the marker
// panels' hints and the Days Open hint. Plain functions of plain values.

#include "PendingRelation.h"
#include "ProbModes.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kest::detail {

// The window caption (GetCaptionText): "Work Request" while the table is
// closed, "Work Request " + ID while browsing or editing, "New Work
// Request" for a new request, or "Peer of " / "Child of " / "Parent of " +
// the source ID + " - " + Title (cut as a caption's value) while a
// relative is entered.
QString CaptionText(bool Open, TProbMode Mode, const QString& ID, const TPendingRelation& Pending,
                    const QString& Title);

// A marker panel: whether its picture shows, and its hint (ending in "|"
// so that only the tool tip shows it).
struct TMarker {
    bool Shown = false;
    QString Hint;
};
// Flag: Flag = 1 shows it, "Flagged by " + the name; else "Not Flagged|".
TMarker FlagMarker(int Flag, const QString& FlaggedByName);
// Clock: Overdue > 0 shows it, "Overdue 1 Day|" or "Overdue n Days|";
// else "Not Overdue|".
TMarker ClockMarker(int Overdue, int DaysOverdue);
// Discuss: Discuss > 0 shows it, "Discussed by " + the name, "Discussed|"
// for a blank name; else "Not Discussed|".
TMarker DiscussMarker(int Discuss, const QString& DiscussedByName);

// The Days Open hint: "label: value" lines joined by CR LF, one per pair
// with a value (pairs with an empty value are left out).
QString DaysOpenHint(const QList<QPair<QString, QString>>& LabelValues);

// The Resolution page caption: keeps a leading "*" (required-field mark)
// of the present caption; the label, plus " - none" when the memo is empty.
QString ResolutionCaption(const QString& Current, const QString& Label, bool HasText);
// " Notes - " + n + " ".
QString NotesCaption(int Count);
// " Attachments - " + m.
QString AttachmentsCaption(int Count);
// The note memo's label: "Note for Request" without a selected tab, else
// "Note " + (tab + 1) + " of Request".
QString NoteLabel(int TabIndex);
// The note count shown: one more while a note is being entered (notes
// inserting while the request is edited) and the memo is focused or holds text.
int ShownNoteCount(int Stored, bool NoteInserting, bool RequestEditing, bool MemoFocusedOrFilled);

} // namespace kest::detail
