#pragma once
// The Shutdown page of the utility: the traffic light and state text, the
// manual and scheduled shutdown controls and the page timer. Its decisions
// live in TShutdownState; the page shows them and passes the edits on.

#include "ShutdownState.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;

class TShutdownPage : public QWidget {
    Q_OBJECT
public:
    TShutdownPage(const QString& settingsFile, QWidget* parent = nullptr);

    TShutdownState& state() { return state_; }
    // Counts the users still connected (count and text ending in "\r");
    // unset or failing: no users text.
    std::function<void(int& Count, QString& Text)> countUsers;
    // Called whenever Apply's state may have changed.
    std::function<void(bool enabled)> applyEnabledChanged;

    // The page is shown: read the keys, show them, start the timer.
    void PageShown();
    // Another page is shown: the timer stops.
    void PageHidden();
    void ReloadShutdownInfo();
    // Shows the edited record in the day and time boxes.
    void ShowEdited();
    void ShowShutdownState();
    // The action "Apply".
    void ApplyShutdown();
    void ShutTimerTimer();
    // The light: 1 green, 2 yellow, 3 red (drawn only when it changes).
    void SetTrafficLight(int colour);

private:
    void ShutActiveClick();
    void SetTime();
    void ManualShutdownClick();

    TShutdownState state_;
    bool loading_ = false;
    bool shown_ = false;   // the page is the one showing: its timer may run
    bool usersWhileDown_ = false;
    bool blinkOff_ = false;
    int light_ = 0;
    int ticks_ = 0;

    QLabel* GIFImage = nullptr;
    QLabel* StateLabel = nullptr;
    QCheckBox* ManualShutdown = nullptr;
    QCheckBox* ShutActiveCheckBox = nullptr;
    QComboBox* DayComboBox = nullptr;
    QComboBox* ShutHourBox = nullptr;
    QComboBox* ShutMinBox = nullptr;
    QComboBox* AP1 = nullptr;
    QComboBox* StartHourBox = nullptr;
    QComboBox* StartMinBox = nullptr;
    QComboBox* AP2 = nullptr;
    QLabel* DurationPanel = nullptr;
    QTimer* ShutTimer = nullptr;
};
