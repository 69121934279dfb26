#include "ShutdownSchedule.h"

#include "IniMemo.h"
#include "platform/sys/Seams.h"

#include <QLocale>

namespace {

constexpr int MinutesPerDay = 24 * 60;

bool validTime(int hour, int minute) { return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59; }

// The window's length in whole minutes: the difference when the end is
// later, otherwise through midnight (a whole day when the two are equal).
int durationMinutes(const ShutdownInfoType& info)
{
    const int start = info.DisableHour * 60 + info.DisableMin;
    const int end = info.EnableHour * 60 + info.EnableMin;
    return end > start ? end - start : MinutesPerDay - start + end;
}

// 1 Sunday ... 7 Saturday, as the settings number weekdays.
int weekdayNumber(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

} // namespace

void ReadShutdownInfo(ShutdownInfoType& Info, TIniMemo& Ini, const QString& Section)
{
    Ini.UpdateFile();
    Info.ShutdownActive = Ini.ReadBool(Section, QStringLiteral("ShutdownActive"), false);
    Info.ShutDown = Ini.ReadBool(Section, QStringLiteral("ShutDown"), false);
    Info.ShutDownTime = Ini.ReadDateTime(Section, QStringLiteral("ShutDownTime"));
    Info.DisableDay = Ini.ReadInteger(Section, QStringLiteral("DisableDay"), 0);

    Info.DisableHour = Ini.ReadInteger(Section, QStringLiteral("DisableHour"), 1);
    Info.DisableMin = Ini.ReadInteger(Section, QStringLiteral("DisableMin"), 0);
    if (Info.DisableHour < 0 || Info.DisableHour > 23) {
        Info.DisableHour = 1;
    }
    if (Info.DisableMin < 0 || Info.DisableMin > 59) {
        Info.DisableMin = 0;
    }
    Info.DisableTime = QTime(Info.DisableHour, Info.DisableMin);

    Info.EnableHour = Ini.ReadInteger(Section, QStringLiteral("EnableHour"), 2);
    Info.EnableMin = Ini.ReadInteger(Section, QStringLiteral("EnableMin"), 0);
    if (Info.EnableHour < 0 || Info.EnableHour > 23) {
        Info.EnableHour = 2;
    }
    if (Info.EnableMin < 0 || Info.EnableMin > 59) {
        Info.EnableMin = 0;
    }
    Info.EnableTime = QTime(Info.EnableHour, Info.EnableMin);
}

bool IsShutdownTime(const ShutdownInfoType& Info)
{
    if (!Info.ShutdownActive || !validTime(Info.DisableHour, Info.DisableMin)
        || !validTime(Info.EnableHour, Info.EnableMin)) {
        return false;
    }
    const QDateTime now = kest::now();
    const QTime start(Info.DisableHour, Info.DisableMin);
    const QTime end(Info.EnableHour, Info.EnableMin);
    const QTime t = now.time();
    // The day the window began: for the part of a window after midnight
    // that is yesterday, so a Sunday 23:00 to 1:00 window runs into Monday
    // morning instead of also closing Sunday's first hour.
    QDate windowDay = now.date();
    if (end > start) {
        if (t < start || t >= end) {
            return false;
        }
    } else if (end == start) {
        return false;
    } else if (t < end) {
        windowDay = windowDay.addDays(-1);
    } else if (t < start) {
        return false;
    }
    return Info.DisableDay <= 0 || Info.DisableDay == weekdayNumber(windowDay);
}

QString ShutdownDayText(int Day)
{
    if (Day == 0) {
        return QStringLiteral("Every Day");
    }
    // QLocale counts from Monday = 1; the settings from Sunday = 1.
    const int qtDay = Day == 1 ? 7 : Day - 1;
    return QLocale::c().dayName(qtDay, QLocale::LongFormat);
}

QString ShutdownTimeText(int Hour, int Minute)
{
    return QLocale::c().toString(QTime(Hour, Minute), QStringLiteral("h:mm AP"));
}

QString ShutdownDurationText(const ShutdownInfoType& Info)
{
    const int minutes = durationMinutes(Info);
    const int hours = minutes / 60;
    return QStringLiteral("%1 hour%2 and %3 minutes").arg(hours).arg(hours == 1 ? "" : "s").arg(minutes % 60);
}
