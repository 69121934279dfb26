#pragma once
// The Shutdown page's decisions, without widgets: the edited schedule and
// the one the settings file held at the last read, what the page shows
// for them (light, text, duration, whether Apply is enabled), the time
// boxes' items, and the apply that writes the administrator's edits.
//
//     TShutdownState state(settingsFile);
//     state.ReloadShutdownInfo();
//     state.edited.ShutDown = true;  ...  state.ApplyShutdown();

#include "data/settings/ShutdownSchedule.h"

#include <QString>

enum TTrafficLight { tlGreen = 1, tlYellow = 2, tlRed = 3 };

class TShutdownState {
public:
    explicit TShutdownState(const QString& settingsFile) : settingsFile_(settingsFile) {}

    // What the controls change, and what the file held at the last read.
    ShutdownInfoType edited;
    ShutdownInfoType applied;

    // The edits differ from the file's values in any of the manual flag,
    // the schedule flag, its day or its times.
    bool ShutdownChanged() const;
    // Reads [Database Admin] again (other programs' writes included) into
    // both records.
    void ReloadShutdownInfo();

    struct View {
        int light = tlGreen;
        QString stateText;
        bool applyEnabled = false;
        bool timerRunning = true;     // the page timer runs while nothing is changed
        QString duration;             // " Disabled" when no schedule is on
        bool scheduleEnabled = false; // the day and time boxes
        bool usersWhileDown = false;  // shut down while users are still connected
    };
    // The page for the records; UsersText ends in "\r", UserCount its count.
    View ShowShutdownState(const QString& UsersText, int UserCount) const;
    static QString ScheduledShutdownText();

    // The time boxes: the hour box lists "01" to "12", the minute box "00"
    // to "55" by 5, the AM/PM box AM then PM.
    static int hourItem(int hour) { return (hour % 12 == 0 ? 12 : hour % 12) - 1; }
    static bool isPm(int hour) { return hour >= 12; }
    static int hourOf(int hourItem, bool pm);
    // Sets the edited window from the boxes' items; a resume minute item
    // below 0 (none selected) keeps the resume time.
    void SetTime(int disableHourItem, int disableMinItem, bool disablePm, int enableHourItem, int enableMinItem, bool enablePm);

    // The Manual Shutdown box ticked or cleared: an information box where
    // the page explains itself (through the message-box seam).
    void DisableButtonClick();
    void EnableButtonClick();

    // Writes the edits. The file is read again first: the question "Shutdown
    // Kest?" is asked when the edits close a system that the file says is
    // open (anything but Yes writes nothing and gives false), and only the
    // edited keys are written, in one locked change of the file, so keys
    // another program wrote meanwhile stay. Then both records are read again.
    bool ApplyShutdown();

private:
    QString settingsFile_;
};
