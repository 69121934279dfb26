#pragma once
// The decisions behind a work request's notes, apart from the window: the
// note tabs and the one selected, the tab GotoNote turns to, which notes
// carry the discuss and flag markers, the question before a note is
// deleted, when the clear-marker button works, and the header line of a
// flag or discuss note.

#include <QList>
#include <QString>
#include <QStringList>

namespace kest::notes {

// Note types of LogCmt's _Comment_Type.
constexpr int DiscussNoteType = 1;
constexpr int FlagNoteType = 100;

// One note of a request as the note list reads it.
struct TNoteRow {
    int ID = 0;           // _COMMENT_ID, negative
    int Type = 0;         // _Comment_Type
    QString Recipients;   // _Recipients, one user ID a line
};

enum class TNoteImage { None, Discuss, Flag };

// One note tab: its label and marker image.
struct TNoteTab {
    QString Caption;
    TNoteImage Image = TNoteImage::None;
    bool operator==(const TNoteTab&) const = default;
};

// The tabs for Notes (in ascending ID order, so the newest first): tab i
// stands for the (i+1)th oldest note. DiscussCmt and FlagCmt are the
// request's marker pointers; the discuss image wins for a note that is
// both. With NewNoteID != 0 a note being entered gets one more tab.
QList<TNoteTab> NoteTabs(const QList<TNoteRow>& Notes, int DiscussCmt, int FlagCmt, int NewNoteID = 0);
// The image of the note NoteID.
TNoteImage NoteImage(int NoteID, int DiscussCmt, int FlagCmt);
// The tab of the notes table's current record (RecNo from 1, counted from
// the newest) among Count notes: Count - RecNo, Count - 1 when out of
// range, -1 for no notes.
int SelectedTab(int Count, int RecNo);
// The tab that shows NoteID among the IDs in ascending order; the first
// tab (the oldest note) when NoteID is not among them.
int GotoNoteTab(const QList<int>& IDs, int NoteID);

// The width of a note tab along its caption: a tab with a marker image is
// as wide as the text "2" (DigitWidth) plus 9 pixels; a tab without one
// keeps Measured, the tab row's own measure.
int NoteTabWidth(TNoteImage Image, int DigitWidth, int Measured);
// The tab a scroll position selects among Count tabs: Position held to
// 0..Count - 1; -1 when there are no tabs.
int ScrollTab(int Count, int Position);

// The notes that carry the markers: the newest discuss note and the newest
// flag note that has recipients (0 for none).
struct TMarkerNotes {
    int Discuss = 0;
    int Flag = 0;
};
TMarkerNotes FindMarkerNotes(const QList<TNoteRow>& Notes);

// The question before the note NoteID (or, with IsNote false, the text of
// another memo) is deleted.
QString DeleteQuestion(bool IsNote, int NoteID, int DiscussCmt, int FlagCmt);

// Whether the clear-marker button works on the current note.
bool ClearMarkEnabled(bool ReadOnly, int NoteType, int NoteID, int DiscussCmt, int FlagCmt, int Flag);

// Removes UserID (letter case ignored) from the recipient lines; false
// when it was not among them.
bool RemoveRecipient(QStringList& Lines, const QString& UserID);

// The header of a new note: "--- [" + Verb + " by " + UserID + "] ---".
QString NewNoteHeader(const QString& Verb, const QString& UserID);
// The header line of a flag note for Names (as the People table spells
// them) by Author; names that would make the line longer than 255
// characters give "..." instead.
QString FlagHeader(const QStringList& Names, const QString& Author);
// Text with its first line replaced by Header when that line is a header
// ("--- [" at its start); other texts come back unchanged.
QString ReplaceHeader(const QString& Text, const QString& Header);
// Lines of a stored text split at CR LF, CR or LF.
QStringList TextLines(const QString& Text);

} // namespace kest::notes
