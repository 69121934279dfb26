#pragma once
// Whether an HTML document is one an HTML parser may be given. The parser
// has no limits of its own: its time grows with the product of the tags
// and how deep they nest, with every formatting element it opens again
// (each a copy with all its attributes, about 200 bytes apiece), with a
// tag's attributes and with the comparisons of attributes it makes, and
// freeing its tree recurses once per level.
// Which text of a document the parser reads as tags depends on everything
// before it (raw text, select, foreign content, script escapes), so the
// pass never asks: it counts everything that looks like a tag, wherever it
// stands, as if it were one, and bounds the parser's work and memory by
// those counts. No shape of markup can hide work from it; a document over
// the budget is not parsed.

#include <QByteArray>

namespace kest::mail {

// At most this many bytes, attributes to a tag and elements open at once.
inline constexpr qsizetype MaxHtmlBytes = 16 * 1024 * 1024;
inline constexpr int MaxHtmlAttributes = 128;
inline constexpr int MaxHtmlNesting = 20'000;

// Who reads the document: the mail's HTML parser, or the text document of
// the detail view (its own pass, TextDocumentLimits.h: that reader has no
// contexts, and what it closes can be followed).
enum class THtmlReader { Parser, TextDocument };

// True when Reader's work on Utf8 is within the budget: a few seconds and
// a few hundred MB whatever its shape.
bool WithinHtmlLimits(const QByteArray& Utf8, THtmlReader Reader = THtmlReader::Parser);

} // namespace kest::mail
