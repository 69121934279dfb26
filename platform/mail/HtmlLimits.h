#pragma once
// Whether an HTML document is one the HTML parser may be given. The parser
// has no limits of its own: its time grows with the square of the nesting
// and of a tag's attributes, and freeing its tree recurses once per level,
// so a document nested fifty thousand deep ends the program. A quick pass
// over the document's tags measures its size, the attributes of each tag,
// how deep its elements nest and how many formatting elements the parser
// would open again, never counting an element closed before the parser
// would close it; only a document within the limits is parsed.

#include <QByteArray>

namespace kest::mail {

// At most this many bytes, attributes to a tag and open elements.
inline constexpr qsizetype MaxHtmlBytes = 16 * 1024 * 1024;
inline constexpr int MaxHtmlAttributes = 128;
inline constexpr int MaxHtmlNesting = 256;

// True when Utf8 is within the limits above (and the parser's work on it
// with them).
bool WithinHtmlLimits(const QByteArray& Utf8);

} // namespace kest::mail
