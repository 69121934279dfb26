#pragma once
// When to remind a user to back the database up: the age of the last
// backup against the user's reminder interval, run when the main window
// closes. The dialog is TBackReminder (BackReminder.h).

#include <QDateTime>
#include <QString>

class TIniMemo;

namespace kest::backup {

// The reminder interval's bounds in days; 0 means never.
constexpr int MinInterval = 0;
constexpr int MaxInterval = 5;

// Whole days from Date to Now (the difference truncated); -1 when Date is
// missing, invalid or the zero date; a date after Now counts as 0 days.
int DaysSince(const QDateTime& Date, const QDateTime& Now);
// Interval brought into 0 to 5 (a hand-edited value outside that range).
int ClampInterval(int Interval);
// Whether the reminder is due: an interval other than 0 and an age that is
// unknown (-1) or at least the interval.
bool IsDue(int Interval, int Age);
// The dialog's line about the age (-1: the date cannot be determined).
QString AgeText(int Age);

// The user's stored interval ([Database Admin] Reminder of the per-user
// settings, default 1), clamped; 0 when it cannot be read.
int StoredInterval(TIniMemo& Registry);
// Stores Interval (clamped) as the user's interval.
void SaveInterval(TIniMemo& Registry, int Interval);
// The age of the last backup ([Database Admin] LastBackup of the shared
// settings, read fresh from the file); -1 when it cannot be read.
int BackupAge(TIniMemo& Settings, const QDateTime& Now);

} // namespace kest::backup

// What the reminder run when the main window closes came to.
enum class TReminderResult {
    NotDue,             // not shown
    Shown,              // shown and answered
    UtilityNotStarted,  // Backup was chosen and the utility could not be started
};

// The test run when the main window closes: nothing in SQL mode or before
// the settings exist; otherwise shows the reminder when it is due.
TReminderResult CheckBackupReminder();
