#pragma once
// What a window shows of a one-line value (a title, a name) that came in
// far longer than its field holds, by an upload or another program: Qt
// lays out a line in time that grows with its length, so a megabyte of
// title kept a window busy for seconds. Only what is shown is cut; what
// is stored, saved, exported, mailed or copied stays whole.

#include <QString>

namespace kest {

// The most characters of a one-line value a document or list shows.
inline constexpr int ShownValueLength = 4000;
// The mark that ends a cut text.
inline constexpr char CutMark[] = "...";
// The most characters of a one-line value a caption shows (a window's
// title, a tab, a status line): what a request's title holds when the
// program writes it, on either server, whatever size the site gave the
// column on its own.
inline constexpr int CaptionValueLength = 60;

// Text itself when it has at most Length characters, else its first Length
// characters (a pair of surrogates is never split) followed by CutMark.
QString CutText(const QString& Text, int Length);
// Value cut at CaptionValueLength, for a caption, isolated as
// IsolatedText does.
QString CaptionValue(const QString& Value);
// Text as a caption shows it before the program's own words: a value that
// holds marks turning its direction (an override, an embedding, an
// isolate; invisible, and pasted in from elsewhere) is set apart so that
// what it turned around ends with it, where an unclosed right-to-left
// override also turned around the " - Detail" after it. Text without such
// marks is returned as it is.
QString IsolatedText(const QString& Text);
// Text with every character that shows nothing of itself (a format
// character such as a zero-width space, a soft hyphen, a byte order mark
// or a mark turning the direction; a control character; a line or
// paragraph separator; a filler or selector that draws nothing) written as
// "<U+200B>", so that a user sees why a word that reads like a known one
// is another. Text without such characters is returned as it is.
QString MarkedText(const QString& Text);
// Whether Shown may be a text that CutText cut at Length (a text that long
// ending in CutMark): only then is the whole value to be read again.
bool MayBeCut(const QString& Shown, int Length);

} // namespace kest
