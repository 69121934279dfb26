#pragma once
// Places to break a line in the long runs of a shown document. Qt lays out
// a run of characters without white space in time that grows with the
// square of its length (a 1 MB title without a blank took minutes), so the
// detail view shows such a run with a zero-width space after every
// MaxUnbrokenRun of its characters, and leaves them out again of what is
// copied from it. The rendered output itself (saved, mailed, opened
// elsewhere) never has them.

#include <QString>

class QMimeData;

namespace kest::views {

inline constexpr int MaxUnbrokenRun = 64;
// The zero-width space put in.
inline constexpr char16_t RunBreak = 0x200B;

// Text with a RunBreak after every MaxUnbrokenRun characters of each run
// without white space. Run: the length of the run that ends Text, carried
// from one piece of text to the next (start it at 0).
QString BreakLongRuns(const QString& Text, int& Run);
QString BreakLongRuns(const QString& Text);
// The same for the text of an HTML document: only text outside tags and
// comments counts and changes, and a character reference counts as one
// character and is never cut.
QString BreakLongRunsInHtml(const QString& Html);
// Data (owned by the caller) with every RunBreak left out of its text and
// its HTML.
QMimeData* WithoutRunBreaks(QMimeData* Data);

} // namespace kest::views
