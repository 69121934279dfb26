#pragma once
// The decisions of the standard menus and the text-control menu, without
// widgets: what the text menu shows and enables for a control, which web
// addresses the Help menu may open and what it says when it cannot, and
// how much of a file Paste From File reads.

#include <QString>

namespace kest::menus {

// What the text menu knows about the control it pops up for.
struct TTextMenuInput {
    bool HasDataSet = false;      // the focused control shows a field of a data set
    bool IsMemo = false;          // a data memo
    bool IsCombo = false;         // a lookup combo
    bool ForTable = false;        // the data set is the window's main table (a combo always counts)
    bool HasRulesHandler = false; // the window handles "Rules Setup..."
    bool HasTableHandler = false; // the window handles the combo's table item
    bool ReadOnly = true;         // the control's own read-only state
    bool HasSelection = false;
    bool CanUndo = false;
    bool ClipboardHasText = false;
    bool HasText = false;
};

// What the text menu shows (visible) and allows (enabled).
struct TTextMenuState {
    bool Opens = false;           // no data set: the menu does not open
    bool FileItems = false;       // "Copy To File...", "Paste From File..." and their separator
    bool RulesItem = false;       // "Rules Setup..."
    bool TableItem = false;       // the combo's lookup-table item
    bool NotesItems = false;      // "Usage Notes..." and its separator
    bool Undo = false;
    bool Cut = false;
    bool Copy = false;
    bool Paste = false;
    bool Delete = false;
    bool PasteFromFile = false;
};
// Cut and Copy need a writable control with a selection, Paste a writable
// control and text on the clipboard, Delete a writable control with text,
// Paste From File a writable control.
TTextMenuState TextMenuState(const TTextMenuInput& In);

// The caption of the combo's table item: the table's label + " Table...",
// or "Table" when the combo has no table.
QString TableItemCaption(const QString& TableLabel);

// "&Options..." is for users who are not Guests (level 0 and above).
bool OptionsEnabled(int Level);

// Only a well-formed http or https address with a host is opened; any
// other scheme (a file, a program, a script) from the shared settings is
// refused.
bool IsWebAddressAllowed(const QString& Address);
// The message of the "Cannot Access Internet" box for a shell result:
// 31 (no association) and 2 (not found) name the missing browser; any
// other failure says the browser cannot be opened.
QString WebPageFailureText(int Result, const QString& Address);
// The shell results a refused or failed opening is reported with.
inline constexpr int WebNoAssociation = 31;
inline constexpr int WebNotOpened = 0;

// Paste From File reads at most this many bytes; a larger file is refused
// rather than read into a memo whole.
inline constexpr qint64 PasteFromFileLimit = 1024 * 1024;

// A text file read for Paste From File.
struct TFileText {
    enum Result { Read, TooLarge, Unreadable };
    Result What = Unreadable;
    QString Text;   // the file's text (UTF-8, else Windows-1252) when Read
};
TFileText ReadTextFileCapped(const QString& Path, qint64 Limit = PasteFromFileLimit);
// The message shown for a file that is not read.
QString PasteFromFileRefusal(const TFileText& Result, const QString& Path, qint64 Limit = PasteFromFileLimit);

} // namespace kest::menus
