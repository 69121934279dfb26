/*
 * Keeps two copies of the shutdown settings, edited for what the controls change and applied for
 * what was last read, and derives from their differences what the page shows. ReloadShutdownInfo
 * fills both from the settings file, so it has to run before the comparisons mean anything. The
 * click handlers and SetTime change edited alone. ApplyShutdown writes the differences and then
 * reloads, which makes the two copies equal again.
 */
#include "ShutdownState.h"

#include "data/services/MsgBox.h"
#include "data/settings/IniMemo.h"
#include "platform/sys/DateSerial.h"
#include "platform/sys/Seams.h"

#include <QLocale>

namespace {
const QString kSection = QString::fromLatin1(ShutdownSection);
const QString kWillDisable = QStringLiteral("\rKest will be disabled when the changes are applied.");

// Compares the numeric fields alone. ShutdownActive is left to the callers, which handle switching
// a schedule on or off apart from changing its times.
bool sameSchedule(const ShutdownInfoType& a, const ShutdownInfoType& b)
{
    return a.DisableDay == b.DisableDay && a.DisableHour == b.DisableHour && a.DisableMin == b.DisableMin
        && a.EnableHour == b.EnableHour && a.EnableMin == b.EnableMin;
}
} // namespace

// ShutDownTime is left out: it is stamped when the manual flag is written, not edited.
bool TShutdownState::ShutdownChanged() const
{
    return edited.ShutdownActive != applied.ShutdownActive || edited.ShutDown != applied.ShutDown || !sameSchedule(edited, applied);
}

void TShutdownState::ReloadShutdownInfo()
{
    TIniMemo ini(settingsFile_);
    ReadShutdownInfo(edited, ini);
    // Copying the one read, instead of reading twice, keeps another program's write from falling
    // between the two records.
    applied = edited;
}

QString TShutdownState::ScheduledShutdownText()
{
    return QStringLiteral("Kest is disabled due to a scheduled shutdown.\rYou must uncheck the Scheduled Shutdown box or\r"
                          "change the shutdown period to enable Kest.");
}

// The first matching branch wins, manual before scheduled. Red means that edited and applied agree
// on a shutdown, yellow that a change is pending, green that neither holds one.
TShutdownState::View TShutdownState::ShowShutdownState(const QString& UsersText, int UserCount) const
{
    View v;
    v.applyEnabled = ShutdownChanged();
    // A reload overwrites edited, so the timer stands still while there are unapplied edits.
    v.timerRunning = !v.applyEnabled;
    v.scheduleEnabled = edited.ShutdownActive;
    v.duration = edited.ShutdownActive ? ShutdownDurationText(edited) : QStringLiteral(" Disabled");
    const bool editedInForce = IsShutdownTime(edited);
    const bool appliedInForce = IsShutdownTime(applied);
    if (edited.ShutDown && applied.ShutDown) {
        v.light = tlRed;
        v.stateText = UsersText + QStringLiteral("Kest is shutdown.");
        if (applied.ShutDownTime.isValid()) {
            v.stateText += QStringLiteral("\rKest was disabled at ")
                + QLocale::system().toString(applied.ShutDownTime, QLocale::ShortFormat) + u'.';
        }
        v.stateText += QStringLiteral("\rUncheck the Manual Shutdown button to enable Kest.");
        v.usersWhileDown = UserCount > 0;
    } else if (edited.ShutDown) {
        v.light = tlYellow;
        v.stateText = UsersText + kWillDisable;
    } else if (editedInForce && appliedInForce) {
        v.light = tlRed;
        v.stateText = UsersText + ScheduledShutdownText();
        v.usersWhileDown = UserCount > 0;
    } else if (editedInForce) {
        v.light = tlYellow;
        v.stateText = UsersText + kWillDisable;
    } else if (applied.ShutDown || appliedInForce) {
        // Nothing in edited closes Kest at this point, so a shutdown found in applied is one that
        // applying would lift.
        v.light = tlYellow;
        v.stateText = UsersText + QStringLiteral("\rKest will be enabled when the changes are applied.");
    } else {
        v.light = tlGreen;
        v.stateText = UsersText + QStringLiteral("\rKest is enabled and accessible by users.");
    }
    return v;
}

// Turns a 12-hour item into a 24-hour value. Item 0 ("01") with PM gives 13; item 11 ("12") gives
// 12 with PM and 0 with AM.
int TShutdownState::hourOf(int hourItem, bool pm)
{
    int hour = hourItem + 1;
    if (pm && hour < 12) {
        hour += 12;
    } else if (!pm && hour == 12) {
        hour = 0;
    }
    return hour;
}

void TShutdownState::SetTime(int disableHourItem, int disableMinItem, bool disablePm, int enableHourItem, int enableMinItem,
                             bool enablePm)
{
    edited.DisableHour = hourOf(disableHourItem, disablePm);
    // Minute items step by five, so item 9 is minute 45.
    edited.DisableMin = disableMinItem * 5;
    edited.DisableTime = QTime(edited.DisableHour, edited.DisableMin);
    edited.EnableHour = hourOf(enableHourItem, enablePm);
    if (enableMinItem >= 0) {
        edited.EnableMin = enableMinItem * 5;
        edited.EnableTime = QTime(edited.EnableHour, edited.EnableMin);
    }
}

void TShutdownState::DisableButtonClick()
{
    if (edited.ShutDown && applied.ShutDown) {
        ShowMsgBox(QStringLiteral("Kest Is Disabled"), QStringLiteral("Kest is already shutdown."), mtInformation, 0, mbOK);
        return;
    }
    // Changes the edited record only; the file is untouched until ApplyShutdown.
    edited.ShutDown = true;
    if (applied.ShutDown) {
        ShowMsgBox(QStringLiteral("Confirm Kest Shutdown"), QStringLiteral("Kest will be disabled when you apply this change."),
                   mtInformation, 0, mbOK);
    }
}

void TShutdownState::EnableButtonClick()
{
    if (!edited.ShutDown && !applied.ShutDown) {
        ShowMsgBox(QStringLiteral("Kest Is Enabled"), QStringLiteral("Kest is currently enabled"), mtInformation, 0, mbOK);
        return;
    }
    // Clearing the manual flag does not open Kest while the edited schedule is in force, so the
    // message below then explains the schedule instead.
    edited.ShutDown = false;
    if (applied.ShutDown) {
        ShowMsgBox(QStringLiteral("Confirm Kest Enable"),
                   IsShutdownTime(edited) ? ScheduledShutdownText() : QStringLiteral("Kest will be enabled when you apply this change."),
                   mtInformation, 0, mbOK);
    }
}

bool TShutdownState::ApplyShutdown()
{
    TIniMemo ini(settingsFile_);
    // What the file says now, whoever wrote it since the page last read it.
    ShutdownInfoType current;
    ReadShutdownInfo(current, ini);
    // Compared with the fresh read, not with applied: if another program has already shut Kest
    // down, the edits close nothing and no question is asked.
    const bool closes = (edited.ShutDown && !current.ShutDown) || (IsShutdownTime(edited) && !IsShutdownTime(current));
    if (closes
        && ShowMsgBox(QStringLiteral("Confirm Kest Shutdown"),
                      QStringLiteral("Shutdown Kest?\r\rActive copies of Kest will be terminated within 2 minutes."), mtConfirmation, 0,
                      mbYes | mbNo)
            != 6) {
        return false;
    }
    // The last read decides which keys count as edited. Comparing with current instead would write
    // back old values over keys another program has changed since.
    const ShutdownInfoType before = applied;
    const ShutdownInfoType want = edited;
    ini.WriteAll([&] {
        if (want.ShutDown != before.ShutDown) {
            ini.WriteBool(kSection, QStringLiteral("Shutdown"), want.ShutDown);
            if (want.ShutDown) {
                ini.WriteFloat(kSection, QStringLiteral("ShutDownTime"), kest::serialFromDateTime(kest::now()));
            } else {
                ini.WriteString(kSection, QStringLiteral("ShutDownTime"), QString());
            }
        }
        if (want.ShutdownActive != before.ShutdownActive) {
            ini.WriteBool(kSection, QStringLiteral("ShutdownActive"), want.ShutdownActive);
        }
        // A schedule switched off keeps its times in the file.
        if (want.ShutdownActive && (!before.ShutdownActive || !sameSchedule(want, before))) {
            // The five keys are written together even when one changed, so the file holds a whole
            // schedule.
            ini.WriteInteger(kSection, QStringLiteral("DisableDay"), want.DisableDay);
            ini.WriteInteger(kSection, QStringLiteral("DisableHour"), want.DisableHour);
            ini.WriteInteger(kSection, QStringLiteral("DisableMin"), want.DisableMin);
            ini.WriteInteger(kSection, QStringLiteral("EnableHour"), want.EnableHour);
            ini.WriteInteger(kSection, QStringLiteral("EnableMin"), want.EnableMin);
        }
    });
    // Picks up keys written by others as well, and leaves no pending edits behind.
    ReloadShutdownInfo();
    return true;
}
