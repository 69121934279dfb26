/*
 * Makes the captions and hints of the detail window from values passed in. The functions keep
 * nothing between calls and touch no widget, so the caller must fetch the values and set the
 * results.
 */
#include "ProbDisplay.h"

#include "data/services/ShownText.h"

#include <QStringList>

namespace kest::detail {

QString CaptionText(bool Open, TProbMode Mode, const QString& ID, const TPendingRelation& Pending,
                    const QString& Title)
{
    if (!Open) {
        return QStringLiteral("Work Request");
    }
    // Any mode but New shows the ID, so a pending relation counts only for a new request.
    if (Mode != TProbMode::New) {
        return QStringLiteral("Work Request ") + ID;
    }
    if (!Pending.IsSet()) {
        return QStringLiteral("New Work Request");
    }
    static const char* const kinds[] = {"Peer of ", "Child of ", "Parent of "};
    // A kind outside 0 to 2 is read as 0, which keeps the index inside the array. Kind 2 with
    // source 41 gives "Parent of 41 - " and the title.
    const int kind = Pending.Kind >= 0 && Pending.Kind <= 2 ? Pending.Kind : 0;
    return QLatin1String(kinds[kind]) + Pending.SourceID + QStringLiteral(" - ") + kest::CaptionValue(Title);
}

TMarker FlagMarker(int Flag, const QString& FlaggedByName)
{
    // Only 1 counts as flagged, whereas the clock and discuss markers take any value above 0.
    if (Flag == 1) {
        return {true, QStringLiteral("Flagged by ") + FlaggedByName + QLatin1Char('|')};
    }
    return {false, QStringLiteral("Not Flagged|")};
}

TMarker ClockMarker(int Overdue, int DaysOverdue)
{
    // Overdue decides and DaysOverdue is only printed: 1 with 3 gives "Overdue 3 Days|".
    if (Overdue > 0) {
        const QString unit = DaysOverdue == 1 ? QStringLiteral(" Day|") : QStringLiteral(" Days|");
        return {true, QStringLiteral("Overdue ") + QString::number(DaysOverdue) + unit};
    }
    return {false, QStringLiteral("Not Overdue|")};
}

TMarker DiscussMarker(int Discuss, const QString& DiscussedByName)
{
    if (Discuss > 0) {
        if (DiscussedByName.trimmed().isEmpty()) {
            return {true, QStringLiteral("Discussed|")};
        }
        return {true, QStringLiteral("Discussed by ") + DiscussedByName + QLatin1Char('|')};
    }
    return {false, QStringLiteral("Not Discussed|")};
}

QString DaysOpenHint(const QList<QPair<QString, QString>>& LabelValues)
{
    QStringList lines;
    for (const auto& [label, value] : LabelValues) {
        if (!value.isEmpty()) {
            lines.append(label + QStringLiteral(": ") + value);
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString ResolutionCaption(const QString& Current, const QString& Label, bool HasText)
{
    // Current is the caption shown now, so the mark survives repeated calls: "* Resolution - none
    // " starts with "*" again.
    const QString prefix = Current.startsWith(QLatin1Char('*')) ? QStringLiteral("* ") : QStringLiteral(" ");
    return prefix + Label + (HasText ? QString() : QStringLiteral(" - none")) + QLatin1Char(' ');
}

QString NotesCaption(int Count)
{
    return QStringLiteral(" Notes - ") + QString::number(Count) + QLatin1Char(' ');
}

QString AttachmentsCaption(int Count)
{
    return QStringLiteral(" Attachments - ") + QString::number(Count);
}

QString NoteLabel(int TabIndex)
{
    // Tab indexes start at 0, so -1 means none and 0 gives "Note 1 of Request".
    if (TabIndex < 0) {
        return QStringLiteral("Note for Request");
    }
    return QStringLiteral("Note ") + QString::number(TabIndex + 1) + QStringLiteral(" of Request");
}

int ShownNoteCount(int Stored, bool NoteInserting, bool RequestEditing, bool MemoFocusedOrFilled)
{
    return Stored + (NoteInserting && RequestEditing && MemoFocusedOrFilled ? 1 : 0);
}

} // namespace kest::detail
