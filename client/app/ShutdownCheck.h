#pragma once
// The shell's shutdown watch: which timer ticks are minute marks, and what
// a check of the administrator's shutdown settings means for this client.
// Plain state, so the decisions are tested without a window or a timer.

#include "data/settings/ShutdownSchedule.h"

#include <QString>
#include <QtGlobal>

class TShutdownCheck {
public:
    // The shell timer's interval, and how many ticks make a minute.
    static constexpr int TickMs = 15000;
    static constexpr int TicksPerCheck = 4;

    // What a check asks the shell to do, in this order: show the message
    // (when Message is not empty), then halt (when Halt).
    struct Outcome {
        QString Caption;
        QString Message;
        bool Halt = false;
    };

    // Counts one timer tick; true when the tick falls on a minute mark. Ticks
    // are counted, not milliseconds, so the marks keep their rhythm however
    // long the client runs.
    bool Tick();
    // Whether the current count is a minute mark (true before the first tick).
    bool IsCheckDue() const { return ticks_ % TicksPerCheck == 0; }
    qint64 ElapsedMs() const { return qint64(ticks_) * TickMs; }

    // Decides on freshly read settings. Info's manual flag is set in memory
    // while a scheduled window holds. LoggedIn: a user is at work, who gets
    // one minute's warning; nobody logged in ends at once.
    Outcome Check(ShutdownInfoType& Info, bool LoggedIn);

    // The last check found a shutdown.
    bool ShutdownInForce() const { return inForce_; }
    // The message was shown; the next check that still finds the shutdown ends the client.
    bool ShutdownWarned() const { return warned_; }
    void SetShutdownWarned(bool v) { warned_ = v; }

    // The message: the first sentence, the one-minute notice for a logged-in
    // user, and whom to ask.
    static QString MessageText(const QString& FirstSentence, bool LoggedIn);

private:
    Outcome warnOrHalt(const QString& firstSentence, bool loggedIn);

    quint64 ticks_ = 0;
    bool inForce_ = false;
    bool warned_ = false;
};
