#include "LocalDays.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

namespace kest::db {

struct LocalDays::Zone {
    QHash<int, std::shared_ptr<const Year>> years;
};

namespace {

QMutex& zonesLock()
{
    static QMutex m;
    return m;
}

// The days of each TZ value seen; QDateTime's local time follows TZ.
std::map<QByteArray, std::unique_ptr<LocalDays::Zone>>& zones()
{
    static std::map<QByteArray, std::unique_ptr<LocalDays::Zone>> z;
    return z;
}

int noonOffset(const QDate& day)
{
    return QDateTime(day, QTime(12, 0)).offsetFromUtc();
}

} // namespace

// A day is steady when noon of the day before, of the day and of the day
// after have one offset: any change of the clock within the day lies
// between those noons.
LocalDays::Year LocalDays::judgeYear(int year)
{
    Year out;
    const QDate first(year, 1, 1);
    const int days = first.daysInYear();
    int before = noonOffset(first.addDays(-1));
    int at = noonOffset(first);
    for (int d = 1; d <= days; ++d) {
        const int after = noonOffset(first.addDays(d));
        out.set(size_t(d), before == at && at == after);
        before = at;
        at = after;
    }
    return out;
}

LocalDays::LocalDays()
{
    QMutexLocker lock(&zonesLock());
    std::unique_ptr<Zone>& zone = zones()[qgetenv("TZ")];
    if (zone == nullptr) {
        zone = std::make_unique<Zone>();
    }
    zone_ = zone.get();
}

bool LocalDays::Steady(const QDate& Day)
{
    if (!Day.isValid()) {
        return false;
    }
    // Days of the years judged last are told by their day count alone:
    // a reader asks for every date it shows, mostly of a few years.
    const qint64 day = Day.toJulianDay();
    for (const Seen& seen : seen_) {
        if (day >= seen.start && day <= seen.end) {
            return seen.days->test(size_t(day - seen.start + 1));
        }
    }
    const int year = Day.year();
    const Year* days = nullptr;
    {
        QMutexLocker lock(&zonesLock());
        auto& years = zone_->years;
        auto it = years.find(year);
        if (it == years.end()) {
            it = years.insert(year, std::make_shared<const Year>(judgeYear(year)));
        }
        days = it.value().get();
    }
    Seen& seen = seen_[next_];
    next_ = (next_ + 1) % seen_.size();
    seen = {QDate(year, 1, 1).toJulianDay(), QDate(year, 12, 31).toJulianDay(), days};
    return days->test(size_t(Day.dayOfYear()));
}

} // namespace kest::db
