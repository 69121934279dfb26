#pragma once

#include <QDate>
#include <QTime>

namespace kest::db {

// Readers of the date and time texts the drivers store and the server
// writes, for the hot paths of the drivers' value() and dateTimeParts():
// fixed forms read by hand, without Qt's format parser. Each reads only
// its fixed form and says so by an invalid result (or false); the caller
// decides what else to try.

// "yyyy-mm-dd" in the first ten of the n bytes at p; what follows is not
// read. Invalid where a part is not digits or names no day.
QDate readStoredDate(const char* p, int n);

// "hh:mm:ss", with an optional fraction of any length after a "." read to
// the millisecond (not rounded); what follows the fraction's digits (a
// time zone) is not read. Invalid where a part is not digits or out of
// range.
QTime readStoredTime(const char* p, int n);

// The date and time of day of "yyyy-mm-dd hh:mm:ss[.fraction]" ("T" may
// stand for the space) as they are written, without making a date-time in
// local time of them. False, with date and time left alone, where the text
// is not that form or either part is not valid.
bool readStoredDateTime(const char* p, int n, QDate& date, QTime& time);

} // namespace kest::db
