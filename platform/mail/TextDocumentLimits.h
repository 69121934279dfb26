#pragma once
// What reading an HTML document into a text document may cost, bounded
// from above. The text document's reader has no limits of its own: each
// element it makes walks every element open around it, a picture in a
// paragraph walks the paragraph, a table holds a cell for each of its rows
// times its widest row, and a style sheet is matched against every element
// and each element around it.
//
// The pass reads the markup as the text document's reader does (which "<"
// starts a tag, a comment, an attribute's quoted value: that reading has no
// contexts, so the pass follows it character for character) and keeps a
// stack of the elements that may be open. The stack holds at least the
// elements the reader holds open, in the same order and under the same
// names, so its height bounds the nesting:
// - a start tag pushes its element (and, before a cell or row outside a
//   row or table, the table and row the reader adds); void elements
//   (img, br, hr, meta) and tags written closed push nothing.
// - an entry is "certain" when the reader is known to hold that element
//   open. An end tag, or a tag the reader places higher up (p, li, cells,
//   rows, table parts, dd, dt, body), pops the stack only down to a
//   certain entry: the reader then closes exactly as much.
// - where the reader's choice depends on something the pass does not know
//   (an entry not certain, a display mode hidden by head, script, style or
//   title, a tag name with an entity, quote or non-ASCII letter in it),
//   nothing is popped, and every entry the reader might have closed stops
//   being certain: it stays counted as open for good.
// An entry is popped only when the reader is shown to close it, so the
// stack never holds less than the reader; a shape the pass cannot follow
// costs what it would cost if nothing were ever closed.
//
// Pictures are charged with everything written since the last paragraph
// that surely began a new block; a list item with the items before it in
// the outermost list around it; table cells with their rows times the
// widest row counted for their table (cells the pass cannot place widen
// every table); a style sheet with every element times its nesting.
//
// What each character, tag, attribute and written cell costs once grows
// with the document's size alone, and has a ceiling of its own, higher than
// the ceiling on the rest: a plain document of a few MB (View All of a long
// list) is read in a few seconds, while the work a costly shape makes beyond
// its size stays within the lower ceiling.

#include <QString>
#include <QtGlobal>

namespace kest::mail {

struct TTextDocumentCost {
    bool Within = false;     // within a few seconds and a few hundred MB
    qint64 Nesting = 0;      // the most elements open at once, bounded from above
    qint64 TableNesting = 0; // the most tables within tables, bounded from above
    qint64 Work = 0;         // the reader's work, in about nanoseconds on a busy machine
    qint64 Memory = 0;       // the bytes it holds, bounded from above
    // Laying the document out at a window's width is within a few seconds
    // too: whatever a table holds is laid out again for each table around
    // it, so the layout's work weighs each cell, character and tag by the
    // tables nesting it (Layout, bounded from above; false when the reading
    // is beyond its budget).
    bool LaysOut = false;
    qint64 Layout = 0;
};

// The cost of reading Html into a text document; the pass stops at the
// first point where the budget is exceeded (Within false, the other
// figures as far as it got).
TTextDocumentCost TextDocumentCost(const QString& Html);

} // namespace kest::mail
