#include "ShutdownCheck.h"

bool TShutdownCheck::Tick()
{
    ++ticks_;
    return IsCheckDue();
}

QString TShutdownCheck::MessageText(const QString& FirstSentence, bool LoggedIn)
{
    QString text = FirstSentence;
    if (LoggedIn) {
        text += QStringLiteral("\rKest will shutdown in one minute.\r");
    }
    return text + QStringLiteral("\r\rContact your database administrator for more information.\r");
}

TShutdownCheck::Outcome TShutdownCheck::warnOrHalt(const QString& firstSentence, bool loggedIn)
{
    Outcome outcome;
    if (warned_) {
        outcome.Halt = true;
        return outcome;
    }
    // Set before the message is shown: a tick that comes while the box is
    // open ends the client when the shutdown still holds.
    warned_ = true;
    outcome.Caption = QStringLiteral("System Shutdown");
    outcome.Message = MessageText(firstSentence, loggedIn);
    outcome.Halt = !loggedIn;
    return outcome;
}

TShutdownCheck::Outcome TShutdownCheck::Check(ShutdownInfoType& Info, bool LoggedIn)
{
    Outcome outcome;
    inForce_ = false;
    if (Info.ShutDown) {
        inForce_ = true;
        outcome = warnOrHalt(QStringLiteral("Kest is currently shutdown for administration."), LoggedIn);
    } else {
        inForce_ = IsShutdownTime(Info);
        if (inForce_) {
            // Polling stops while the window holds; the next read of the
            // settings sets the flag from the file again.
            Info.ShutDown = true;
            outcome = warnOrHalt(QStringLiteral("Kest is shutdown due to a scheduled shutdown."), LoggedIn);
        }
    }
    if (!inForce_) {
        warned_ = false;
    }
    return outcome;
}
