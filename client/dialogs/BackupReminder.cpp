#include "BackupReminder.h"

#include "BackReminder.h"

#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "platform/sys/DateSerial.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <algorithm>

namespace {

const QString adminSection = QStringLiteral("Database Admin");

} // namespace

namespace kest::backup {

int DaysSince(const QDateTime& Date, const QDateTime& Now)
{
    // A stored date-time of 0 (the serial dates' day zero) means never.
    if (!Date.isValid() || !Now.isValid() || Date <= kest::dateTimeFromSerial(0)) {
        return -1;
    }
    // A clock set back, or a backup stamped by a machine whose clock runs
    // ahead: the backup is fresh, not of a negative age.
    return static_cast<int>(std::max<qint64>(0, Date.secsTo(Now) / 86400));
}

int ClampInterval(int Interval)
{
    return std::clamp(Interval, MinInterval, MaxInterval);
}

bool IsDue(int Interval, int Age)
{
    return Interval != 0 && (Age == -1 || Age >= Interval);
}

QString AgeText(int Age)
{
    if (Age < 0) {
        return QStringLiteral("The last backup date cannot be determined.");
    }
    return QStringLiteral("Backup is %1 day(s) old.").arg(Age);
}

int StoredInterval(TIniMemo& Registry)
{
    try {
        return ClampInterval(Registry.ReadInteger(adminSection, QStringLiteral("Reminder"), 1));
    } catch (const std::exception&) {
        return 0;
    }
}

void SaveInterval(TIniMemo& Registry, int Interval)
{
    Registry.WriteInteger(adminSection, QStringLiteral("Reminder"), ClampInterval(Interval));
}

int BackupAge(TIniMemo& Settings, const QDateTime& Now)
{
    try {
        // The database utility writes the date into the file while the client runs.
        Settings.Reload();
        return DaysSince(Settings.ReadDateTime(adminSection, QStringLiteral("LastBackup")), Now);
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace kest::backup

TReminderResult CheckBackupReminder()
{
    if (programState().SQLMode || !programState().AppInfo.Registry || !programState().SystemSettings) {
        return TReminderResult::NotDue;
    }
    const int interval = kest::backup::StoredInterval(*programState().AppInfo.Registry);
    const int age = kest::backup::BackupAge(*programState().SystemSettings, kest::now());
    if (!kest::backup::IsDue(interval, age)) {
        return TReminderResult::NotDue;
    }
    return ShowBackupReminder() ? TReminderResult::Shown : TReminderResult::UtilityNotStarted;
}
