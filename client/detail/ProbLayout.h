#pragma once
// Pixel rules of the detail window's pages that the layouts cannot give by
// themselves: the note tab row under the note memo, the Related grid's
// column widths under its caption bevels, and the colours of the header
// and the editors, which follow the desktop's window-text colour.

#include <QColor>
#include <QList>
#include <QRect>

namespace kest::detail {

// The note memo and the tab row below it, from the description memo's
// bounds on its page. The memo is as large as the description memo less
// the tab row's height minus 7; the row starts one pixel above the memo's
// bottom and is one pixel narrower on each side.
struct TNoteTabRow {
    QRect Memo;
    QRect TabRow;
    int TabHeight = 0;   // the height of one tab: the text height of "X" + 5
};
inline constexpr int NoteTabRowHeight = 21;
TNoteTabRow NoteTabRowLayout(const QRect& DescriptionMemo, int XTextHeight);

// The Related grid's column widths: column 0 from the grid's left edge to
// the first bevel, column 1 between the bevels, column 2 the rest of the
// grid. Positions are in the page panel's coordinates; no width is below 0.
QList<int> RelatedColumnWidths(int GridLeft, int GridWidth, int FirstBevel, int SecondBevel);

// The desktop colours the window's colours are chosen from.
struct TSystemColours {
    QColor WindowText;
    QColor Window;
    QColor ButtonFace;
    QColor ButtonText;
};
// What the header's ID box and the editors are painted with.
struct TDetailColours {
    QColor IdBackground;
    QColor IdText;
    QColor EditorText;     // the text of a writable editor
    QColor ReadOnlyText;   // the text of an editor painted in button face
};
// On a black window text the ID box is button face with maroon text and the
// editors write navy; on any other the ID box is the window colour with the
// window text, and the editors write the window text. An editor painted in
// button face (read-only) always writes the button text.
TDetailColours DetailColours(const TSystemColours& System);

} // namespace kest::detail
