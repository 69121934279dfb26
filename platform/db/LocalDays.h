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

#include <array>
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
    // The years judged last, by the day counts (Julian days) of their
    // first and last day: a reader's dates mostly fall in a few years.
    struct Seen {
        qint64 start = 0;
        qint64 end = -1;
        const Year* days = nullptr;
    };
    std::array<Seen, 8> seen_;
    size_t next_ = 0;   // the entry the next year judged replaces
};

} // namespace kest::db
