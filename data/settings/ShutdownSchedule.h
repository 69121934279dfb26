#pragma once
// The shutdown schedule that the database utility writes into section
// "Database Admin" of KestSys.ini: a manual shutdown, and a window every day
// or on one weekday during which the database is closed to all users. The
// client reads it once a minute; the system information window words it.

#include <QDateTime>
#include <QString>
#include <QTime>

class TIniMemo;

struct ShutdownInfoType {
    bool ShutdownActive = false;   // the scheduled shutdown is switched on
    int DisableDay = 0;            // 0 every day, 1 Sunday to 7 Saturday
    int DisableHour = 1;           // start of the window
    int DisableMin = 0;
    QTime DisableTime = QTime(1, 0);
    int EnableMin = 0;             // end of the window
    int EnableHour = 2;
    QTime EnableTime = QTime(2, 0);
    bool ShutDown = false;         // manual shutdown in force
    QDateTime ShutDownTime;        // when it was set; invalid for none
};

// The section the database utility writes the schedule to.
inline constexpr const char* ShutdownSection = "Database Admin";

// Reads the schedule from Section, first marking the document's copy stale
// so that values another program just wrote are seen. Hours outside 0..23
// and minutes outside 0..59 fall back to 1:00 for the start and 2:00 for the
// end (per field); DisableTime and EnableTime are set from them.
void ReadShutdownInfo(ShutdownInfoType& Info, TIniMemo& Ini, const QString& Section = QString::fromLatin1(ShutdownSection));

// Whether kest::now() lies inside the scheduled window. The hour and minute
// fields decide (DisableTime and EnableTime are their display form). The
// start belongs to the window, the end does not; equal start and end is no
// window at all. A window whose end is before its start passes midnight and
// belongs, with DisableDay set, to the weekday it starts on.
bool IsShutdownTime(const ShutdownInfoType& Info);

// "Every Day" for 0, else the weekday's name (1 Sunday ... 7 Saturday).
QString ShutdownDayText(int Day);
// The time as "h:mm AM" / "h:mm PM".
QString ShutdownTimeText(int Hour, int Minute);
// The window's length, e.g. "1 hour and 30 minutes", "2 hours and 0 minutes".
// Equal start and end word a whole day.
QString ShutdownDurationText(const ShutdownInfoType& Info);
