#include "DateSerial.h"

#include <cmath>

namespace kest {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// The whole days of 0001-01-01 and of the day after 9999-12-31.
constexpr double kFirstDay = -693593.0;
constexpr double kDayAfterLast = 2958466.0;
} // namespace

bool isDateSerialInRange(double serial)
{
    // The day is the serial's whole part, so -693593.5 is still 0001-01-01;
    // a NaN fails both comparisons.
    return serial > kFirstDay - 1 && serial < kDayAfterLast;
}

QDateTime dateTimeFromSerial(double serial)
{
    // Out of range, the day count would not fit the integer it is converted to.
    if (serial == 0 || !isDateSerialInRange(serial)) {
        return {};
    }
    // The fraction is the time of day on either side of the epoch.
    const double days = std::trunc(serial);
    const double fraction = std::fabs(serial - days);
    const QDate date = kEpoch.addDays(static_cast<qint64>(days));
    const auto ms = static_cast<int>(std::llround(fraction * kMsPerDay));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

double serialFromDateTime(const QDateTime& value)
{
    if (!value.isValid()) {
        return 0;
    }
    const double days = static_cast<double>(kEpoch.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace kest
