#pragma once
// Date-times stored as numbers count days since 1899-12-30, the fraction
// being the time of day. Settings and old files hold them that way.

#include <QDateTime>

namespace kest {

// True for the serials of 0001-01-01 00:00 up to the end of 9999-12-31, the
// dates a serial can stand for. Others (huge numbers, NaN, infinities) name
// no date and must never reach a date calculation.
bool isDateSerialInRange(double serial);
// The date-time of a serial number; an invalid date-time for 0 and for a
// serial out of range.
QDateTime dateTimeFromSerial(double serial);
// The serial number of a date-time; 0 for an invalid one.
double serialFromDateTime(const QDateTime& value);

} // namespace kest
