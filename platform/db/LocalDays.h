#pragma once
// Tells whether a calendar day keeps one offset from UTC all day in the
// local time zone: a stored date and time of day in such a day is the
// local time QDateTime makes of it, so a reader can show the parts as they
// are stored without a local-time conversion per value. A day with a
// change of the clock (and the days beside it) is not steady.
//
// Days are judged a year at a time, once per process for each TZ value;
// an object takes the zone when it is made, so make one per read.
//
//   kest::db::LocalDays days;
//   if (days.Steady(date)) { ... show date and time as stored ... }

#include <QDate>

#include <bitset>

namespace kest::db {

class LocalDays {
public:
    LocalDays();
    bool Steady(const QDate& Day);

    // The years judged for one TZ value (LocalDays.cpp).
    struct Zone;

private:
    // Steady days of a year by day of the year (bit 0 is not used).
    using Year = std::bitset<367>;
    static Year judgeYear(int Year);

    Zone* zone_;   // the process's years of the zone, kept for good
    int year_ = 0;
    // The day counts (Julian days) of year_'s first and last day.
    qint64 yearStart_ = 0;
    qint64 yearEnd_ = -1;
    const Year* days_ = nullptr;
};

} // namespace kest::db
