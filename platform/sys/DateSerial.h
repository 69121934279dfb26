#pragma once
// Date-times stored as numbers count days since 1899-12-30, the fraction
// being the time of day. Settings and old files hold them that way.

#include <QDateTime>

namespace kest {

// The date-time of a serial number; an invalid date-time for 0.
QDateTime dateTimeFromSerial(double serial);
// The serial number of a date-time; 0 for an invalid one.
double serialFromDateTime(const QDateTime& value);

} // namespace kest
