#pragma once
// The alphabetical order of texts that both drivers sort by where a list is
// read by people: letter case aside, an accented letter beside its plain
// one (é with the e's, not after z), digits before letters. It is the order
// of PostgreSQL's case-insensitive collation (ICU's root order compared
// without case); SQLite gets it as the collation "kest_alpha".

#include <QStringView>

namespace kest::db {

// Below, equal to or above 0 as A sorts before, with or after B; texts that
// differ in letter case alone are equal.
int compareAlphabetically(QStringView A, QStringView B);

// Whether two texts are one key of a case-insensitive index: each driver
// names its own (DriverBehaviour::sameKey), for the keys compared in memory.
using KeyEquality = bool (*)(QStringView A, QStringView B);
// SQLite's NOCASE: ASCII letters without case, every other character as it is.
bool sameAsciiCaseless(QStringView A, QStringView B);
// Equal in the alphabetical order: the equality of PostgreSQL's
// case-insensitive collation (invisible characters count for nothing).
bool sameAlphabetically(QStringView A, QStringView B);

} // namespace kest::db
