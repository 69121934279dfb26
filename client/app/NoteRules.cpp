/*
 * Works out how a request's notes are shown and marked, using plain values and no window or
 * database. Notes arrive newest first while tabs run oldest first, so the functions that turn a
 * list position into a tab count backwards. Zero stands for no note and no marker throughout,
 * which is why several functions test for it before comparing IDs.
 */
#include "NoteRules.h"

#include <QRegularExpression>

namespace kest::notes {

TNoteImage NoteImage(int NoteID, int DiscussCmt, int FlagCmt)
{
    // A cleared marker is 0 too, so without this test ID 0 would match it and get an image.
    if (NoteID == 0) {
        return TNoteImage::None;
    }
    if (NoteID == DiscussCmt) {
        return TNoteImage::Discuss;
    }
    if (NoteID == FlagCmt) {
        return TNoteImage::Flag;
    }
    return TNoteImage::None;
}

QList<TNoteTab> NoteTabs(const QList<TNoteRow>& Notes, int DiscussCmt, int FlagCmt, int NewNoteID)
{
    // With IDs -3, -2, -1 the tabs are " 1 " for -1, " 2 " for -2 and " 3 " for -3; a note being
    // entered becomes " 4 ".
    QList<TNoteTab> tabs;
    // The list holds the newest first; tab 1 is the oldest.
    for (qsizetype i = Notes.size() - 1; i >= 0; --i) {
        tabs.append({QLatin1Char(' ') + QString::number(tabs.size() + 1) + QLatin1Char(' '),
                     NoteImage(Notes.at(i).ID, DiscussCmt, FlagCmt)});
    }
    if (NewNoteID != 0) {
        tabs.append({QLatin1Char(' ') + QString::number(tabs.size() + 1) + QLatin1Char(' '),
                     NoteImage(NewNoteID, DiscussCmt, FlagCmt)});
    }
    return tabs;
}

int SelectedTab(int Count, int RecNo)
{
    if (Count <= 0) {
        return -1;
    }
    // With five notes, record 1 (the newest) gives tab 4 and record 5 gives tab 0; record 0 or 6
    // falls outside and gives tab 4.
    const int tab = Count - RecNo;
    return tab >= 0 && tab < Count ? tab : Count - 1;
}

int GotoNoteTab(const QList<int>& IDs, int NoteID)
{
    const int n = static_cast<int>(IDs.size());
    int count = 0;
    while (count < n && IDs.at(count) != NoteID) {
        ++count;
    }
    // For -3, -2, -1 the ID -3 gives 2 and -1 gives 0. An ID not found leaves count at 3 and tab
    // at -1, so the first tab is returned, as for an empty list.
    const int tab = n - count - 1;
    if (tab < 0) {
        return 0;
    }
    return tab >= n ? n - 1 : tab;
}

int NoteTabWidth(TNoteImage Image, int DigitWidth, int Measured)
{
    // The image alone is shown, so its tab needs no room for the number.
    return Image == TNoteImage::None ? Measured : DigitWidth + 9;
}

int ScrollTab(int Count, int Position)
{
    // Must come before the clamp, whose upper bound would otherwise lie below its lower one.
    if (Count <= 0) {
        return -1;
    }
    return std::clamp(Position, 0, Count - 1);
}

TMarkerNotes FindMarkerNotes(const QList<TNoteRow>& Notes)
{
    TMarkerNotes found;
    // The first match is the newest and is kept. A flag note with blank recipients is passed over,
    // so an older one may carry the flag.
    for (const TNoteRow& note : Notes) {
        if (found.Discuss == 0 && note.Type == DiscussNoteType) {
            found.Discuss = note.ID;
        }
        if (found.Flag == 0 && note.Type == FlagNoteType && !note.Recipients.trimmed().isEmpty()) {
            found.Flag = note.ID;
        }
        if (found.Discuss != 0 && found.Flag != 0) {
            break;
        }
    }
    return found;
}

QString DeleteQuestion(bool IsNote, int NoteID, int DiscussCmt, int FlagCmt)
{
    if (!IsNote) {
        return QStringLiteral("Delete Text?");
    }
    // Flag is tested before discuss, the reverse of NoteImage, so a note that is both asks about
    // the flag.
    if (NoteID != 0 && NoteID == FlagCmt) {
        return QStringLiteral("Delete note and clear flag?\r\rThis operation cannot be undone.");
    }
    if (NoteID != 0 && NoteID == DiscussCmt) {
        return QStringLiteral("Delete note and clear discuss?\r\rThis operation cannot be undone.");
    }
    return QStringLiteral("Delete Note?\r\rThis operation cannot be undone.");
}

bool ClearMarkEnabled(bool ReadOnly, int NoteType, int NoteID, int DiscussCmt, int FlagCmt, int Flag)
{
    if (ReadOnly || NoteID == 0) {
        return false;
    }
    if (NoteType == DiscussNoteType) {
        // The type alone is not enough: an older discuss note that the marker no longer points to
        // cannot clear it.
        return NoteID == DiscussCmt;
    }
    if (NoteType == FlagNoteType) {
        return NoteID == FlagCmt && Flag > 0;
    }
    return false;
}

bool RemoveRecipient(QStringList& Lines, const QString& UserID)
{
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        // Both sides are trimmed, and only the first matching line is removed.
        if (Lines.at(i).trimmed().compare(UserID.trimmed(), Qt::CaseInsensitive) == 0) {
            Lines.removeAt(i);
            return true;
        }
    }
    return false;
}

QString NewNoteHeader(const QString& Verb, const QString& UserID)
{
    return QStringLiteral("--- [") + Verb + QStringLiteral(" by ") + UserID + QStringLiteral("] ---");
}

QString FlagHeader(const QStringList& Names, const QString& Author)
{
    QString line = QStringLiteral("--- [");
    bool first = true;
    for (const QString& name : Names) {
        // The line starts with 5 characters, so a first name of 236 still fits (5 + 236 + 14 =
        // 255) and one of 237 gives "...". The names after it are dropped.
        if (line.size() + name.size() + 14 > 255) {
            line += QStringLiteral("...");
            break;
        }
        if (!first) {
            line += QStringLiteral(", ");
        }
        line += name;
        first = false;
    }
    // Without names the result is "--- [Flagged by C] ---"; with A and B it is "--- [A, B flagged
    // by C] ---".
    if (Names.isEmpty()) {
        line += QStringLiteral("Flagged by ");
    } else {
        line += QStringLiteral(" flagged by ");
    }
    return line + Author + QStringLiteral("] ---");
}

QStringList TextLines(const QString& Text)
{
    // CR LF has to be the first alternative, or each such pair would split twice and leave an
    // empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return Text.split(breaks);
}

QString ReplaceHeader(const QString& Text, const QString& Header)
{
    // NewNoteHeader and FlagHeader begin with this same text; a change there must be made here
    // too.
    if (!Text.startsWith(QStringLiteral("--- ["))) {
        return Text;
    }
    // Only the first line changes; the rest keeps its own line breaks.
    qsizetype end = 0;
    while (end < Text.size() && Text.at(end) != u'\r' && Text.at(end) != u'\n') {
        ++end;
    }
    return Header + Text.mid(end);
}

} // namespace kest::notes
