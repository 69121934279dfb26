#include "DateSerial.h"

#include <cmath>

namespace kest {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

QDateTime dateTimeFromSerial(double serial)
{
    if (serial == 0 || !std::isfinite(serial)) {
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
