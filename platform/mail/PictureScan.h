#pragma once
// The img elements of a document too large or too deep for the HTML parser
// to be given, found as the parser would find them, in one pass that takes
// time and memory in proportion to the document.
//
// The scan is the parser's tokenizer (every state that decides where a tag
// begins and ends: raw text, RCDATA, script data with its escapes,
// plaintext, comments with "--!>", bogus comments, doctypes, CDATA) driven
// by the part of its tree construction that decides which tags it reads as
// elements and how it then reads on: select and what may stand in it,
// foreign content (svg, math) with its integration points and the tags that
// leave it, tables around a select, templates, framesets, "<image>" taken
// for "<img>". Open elements are kept with an index by name, so that no tag
// looks at more than a bounded part of them. The tree itself (where an
// element ends up, the copies of formatting elements) is not built: it
// decides nothing about which pictures there are.

#include "HtmlImages.h"

#include <QByteArray>
#include <QList>

namespace kest::mail {

// The img elements of Html (UTF-8 when Utf8 is true, else in the Windows
// character set) with their sources read as the parser reads them.
QList<THtmlImage> ScanPictures(const QByteArray& Html, bool Utf8);

// The value of an attribute as written (its quotes included, or none) with
// its character references read as the parser reads them: every named
// reference it knows, numeric ones with or without ";".
QString AttributeText(const QByteArray& WrittenUtf8);

} // namespace kest::mail
