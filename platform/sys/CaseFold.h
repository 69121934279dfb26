#pragma once
// The one rule by which texts are compared without regard to case wherever a
// condition is tested: in memory, in SQLite and in PostgreSQL.
//
// The rule is simple lower-casing, one code point at a time, by Unicode's
// simple lower-case mapping: "É" becomes "é", "ẞ" becomes "ß", "İ" becomes
// "i", and a text never changes its number of code points. It is what
// PostgreSQL's lower() does under a UTF-8 locale (the server's own rule for
// its text), and SQLite gets the same routine as the SQL function
// kest_fold(). Full case folding ("ß" as "ss") is not used: the server has no
// function for it, and a condition must select the same records in memory
// as in SQL. So "straße" finds "Straße" and "STRASSE" finds "strasse", but
// neither finds the other.

#include <QString>

namespace kest {

// Text lower-cased by the rule above.
QString foldCase(const QString& text);

// foldCase(text).contains(foldCase(part)) and foldCase(a) == foldCase(b),
// without making the lower-cased copies when both texts are ASCII (the
// common case: a condition tests every row of a view this way).
bool containsFolded(QStringView text, QStringView part);
bool equalsFolded(QStringView a, QStringView b);

} // namespace kest
