/*
 * Carries a run from BeginRun to FinishRun through a few shared flags and sends its messages to
 * the work text, the run log, standard error or a box. BeginRun resets the flags, the run loop
 * watches cancelEnabled_, guard and markFailed set failed_, and FinishRun turns both into the
 * outcome that exitCode reads. failAction is the other way out, for an error that left the run
 * before FinishRun.
 */
#include "AdmRun.h"

#include "data/services/MsgBox.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <cstdio>

void TAdmRun::LogMessage(const QString& Caption, const QString& Text, int Kind, bool TimeStamped)
{
    const QString text = Text.isEmpty() ? Caption : Text;
    if (showWork) {
        showWork(text);
    }
    // What the run log cannot take in an unattended run goes to standard
    // error, so that a failure is never silent.
    if (!log_.writeLine(text, TimeStamped) && unattended_) {
        // The caption is left out when it is also the text. "\r\n" is replaced before the single
        // characters, so that a line break becomes one blank, not two.
        QString line = Caption == text ? text : Caption + QStringLiteral(": ") + text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        std::fprintf(stderr, "KestAdm: %s\n", line.toLocal8Bit().constData());
    }
    // Nobody is at the screen in an unattended run: a box would hold the
    // scheduler's run for ever.
    if (Kind != lkLogOnly && !unattended_) {
        ShowMsgBox(Caption, text, Kind, 0, mbOK);
    }
}

bool TAdmRun::AskContinue(const QString& Verb, const QString& ErrorText, const QString& TableRef)
{
    QString text;
    if (!ErrorText.isEmpty()) {
        text = ErrorText + QStringLiteral("\r\n");
    }
    text += QStringLiteral("Cannot ") + Verb + QStringLiteral(" table: ") + TableRef + QStringLiteral("\r\n\r\n") + Verb
        + QStringLiteral(" incomplete.");
    // Logged only, because the box below shows the same text to a user who is present.
    LogMessage(QStringLiteral("Cannot ") + Verb, text, lkLogOnly, true);
    if (unattended_) {
        return haltOnError_;
    }
    return ShowMsgBox(QStringLiteral("Cannot ") + Verb, text, mtError, 0, mbOK | mbCancel) == 2;
}

void TAdmRun::reportOpenFailure()
{
    const QString path = log_.path();
    LogMessage(QStringLiteral("Cannot Open Log"),
               QStringLiteral("Cannot open log file: \r\n") + path + QStringLiteral("\r\n\r\nContinuing without a log file."),
               lkInformation, false);
    // With the path empty BeginRun no longer tries to open the log, so later runs do not report
    // the same failure again.
    log_.setPath(QString());
}

void TAdmRun::BeginRun(const QString& StartText)
{
    if (!log_.isOpen() && !log_.path().isEmpty() && !log_.OpenRunLog()) {
        reportOpenFailure();
    }
    log_.writeLine(TRunLog::SeparatorLine(), false);
    LogMessage(StartText, StartText, lkLogOnly, true);
    cancelEnabled_ = true;
    failed_ = false;
    outcome_ = TRunOutcome::None;
    if (enableRunControls) {
        enableRunControls(false);
    }
    busy_ = true;
    finished_ = false;
}

TRunOutcome TAdmRun::FinishRun(const TRunTexts& texts, bool stampFinal)
{
    // Set before the hook below is called: the window's EnableRunControls reads finished() to
    // decide whether the folder may be edited.
    finished_ = true;
    busy_ = false;
    const int kind = unattended_ ? lkLogOnly : (failed_ ? lkError : lkInformation);
    // Cancel outranks a failure: a run that was cancelled and also had a failed table ends as
    // Aborted. failed_ is set too, so failed() holds for either.
    if (!cancelEnabled_) {
        outcome_ = TRunOutcome::Aborted;
        failed_ = true;
    } else {
        outcome_ = failed_ ? TRunOutcome::Failed : TRunOutcome::Completed;
    }
    const QString text = outcome_ == TRunOutcome::Aborted ? texts.aborted
        : outcome_ == TRunOutcome::Failed               ? texts.failed
                                                        : texts.completed;
    LogMessage(text, text, kind, stampFinal);
    log_.CloseRunLog();
    cancelEnabled_ = true;
    if (enableRunControls) {
        enableRunControls(true);
    }
    if (showWork) {
        showWork(QString());
    }
    return outcome_;
}

bool TAdmRun::CancelButtonClick()
{
    if (!busy_) {
        return true;
    }
    // Nothing stops here. The run sees cancelEnabled() turn false at its next check, and FinishRun
    // then gives Aborted.
    cancelEnabled_ = false;
    return false;
}

bool TAdmRun::guard(const QString& Caption, const std::function<void()>& Step)
{
    try {
        Step();
        return true;
    } catch (const kest::HaltException&) {
        // The request to end the program has to pass through, not be logged as a failed step.
        throw;
    } catch (const Exception& e) {
        markFailed();
        LogMessage(Caption, e.Message, lkError, true);
    } catch (const std::exception& e) {
        markFailed();
        LogMessage(Caption, QString::fromLocal8Bit(e.what()), lkError, true);
    }
    return false;
}

void TAdmRun::failAction(const QString& Caption, const QString& Text)
{
    // The error may come before BeginRun or after FinishRun, when the log is closed, so it is
    // opened for this one message and closed again.
    log_.OpenRunLog();
    failed_ = true;
    outcome_ = TRunOutcome::Failed;
    finished_ = true;
    LogMessage(Caption, Text, lkError, true);
    log_.CloseRunLog();
    // The controls are held only between BeginRun and the run's end, so there is nothing to give
    // back when no run was busy.
    if (busy_) {
        busy_ = false;
        cancelEnabled_ = true;
        if (enableRunControls) {
            enableRunControls(true);
        }
        if (showWork) {
            showWork(QString());
        }
    }
}
