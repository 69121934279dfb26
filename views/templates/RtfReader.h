#pragma once
// Reads RTF into a QTextDocument: the subset the built-in template and a word
// processor's plain documents use (paragraphs, fonts, sizes, bold, italic,
// underline, colours, tabs and tab stops, indents, alignment, "\'hh" bytes in
// the code page of their font's character set or else of the document,
// "\uN" characters). Pictures, objects, headers, footnotes and other
// destinations are skipped. The document is for showing: a long run without
// white space gets places to break (see LongRuns.h).

#include <QByteArray>
#include <QString>

#include <functional>

class QTextDocument;

namespace kest::views {

// Document := the RTF text (cleared first). Text outside RTF syntax is read
// as it stands; a malformed file gives what could be read. Progress, when
// given, hears how far the reading is (0 to 100 percent) as it goes.
void readRtf(const QString& Rtf, QTextDocument& Document, const std::function<void(int Percent)>& Progress = {});
// The same for file contents: UTF-8, or the Windows code page when the
// bytes are not valid UTF-8.
void readRtf(const QByteArray& Rtf, QTextDocument& Document);
// The family shown for a font an RTF file names ("Arial" and the old
// Windows sans fonts as Liberation Sans, and so on).
QString rtfFontFamily(const QString& Name);

} // namespace kest::views
