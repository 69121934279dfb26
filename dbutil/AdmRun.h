#pragma once
// The run framework of the database utility, without widgets: how a run
// reports (LogMessage, AskContinue), how it starts and ends, how Cancel
// stops it, and what an unattended run ends the program with. The window
// gives it hooks to show the work text and to enable its controls.
//
//     run.BeginRun("Starting Backup ");
//     ... per table: if (failed && run.AskContinue("Backup", error, table)) break;
//     run.FinishRun({"Backup Aborted", "Backup Failed", "Backup Completed"}, false);

#include "RunLog.h"

#include <QString>
#include <functional>

// Kinds of LogMessage: 1 error, 2 information (both also shown in a box),
// 4 the run log only.
enum TLogKind { lkError = 1, lkInformation = 2, lkLogOnly = 4 };

enum class TRunOutcome { None, Completed, Failed, Aborted };

struct TRunTexts {
    QString aborted;
    QString failed;
    QString completed;
};

class TAdmRun {
public:
    TRunLog& runLog() { return log_; }

    // An unattended run ("/Autorun") never shows a box and never asks.
    bool unattended() const { return unattended_; }
    void setUnattended(bool v) { unattended_ = v; }
    // The Stop on Error box.
    bool haltOnError() const { return haltOnError_; }
    void setHaltOnError(bool v) { haltOnError_ = v; }

    bool busy() const { return busy_; }
    bool finished() const { return finished_; }
    // The run loop goes on while this holds; Cancel during a run clears it.
    bool cancelEnabled() const { return cancelEnabled_; }
    // Marks the run failed (a table could not be done).
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }
    TRunOutcome lastOutcome() const { return outcome_; }

    // What the program ends with after an unattended run: 0 only after a
    // completed run; a failed, aborted or refused run (or none) gives 1.
    int exitCode() const { return outcome_ == TRunOutcome::Completed ? 0 : 1; }

    // Reports Text (Caption when empty): shown as the work text, written to
    // the run log when it is open, and for kinds other than lkLogOnly shown
    // in a box with an OK button, except in an unattended run.
    void LogMessage(const QString& Caption, const QString& Text, int Kind, bool TimeStamped);
    // Logs why a table could not be done and asks whether to stop (true:
    // stop the run). Unattended, nobody is asked: the run goes on with the
    // next table unless Stop on Error is ticked.
    bool AskContinue(const QString& Verb, const QString& ErrorText, const QString& TableRef);

    // Opens the run log (a failure is reported once and the run goes on
    // without a log), writes the separator and the time-stamped StartText,
    // and holds the window's controls.
    void BeginRun(const QString& StartText);
    // Ends the run: reports the aborted, failed or completed text (written to
    // the log, time-stamped when asked), frees the controls and gives the outcome.
    TRunOutcome FinishRun(const TRunTexts& texts, bool stampFinal);
    // A run refused before it started (other users, nothing to do): counts
    // as the run's outcome so that an unattended program ends with failure.
    void refuse() { outcome_ = TRunOutcome::Failed; finished_ = true; }
    // Whether the run, as it stands, would end as completed (no failure,
    // Cancel not used): what a run writes only after success asks this
    // before the final text is given.
    bool completing() const { return cancelEnabled_ && !failed_; }
    // Runs Step; an exception marks the run failed and is reported under
    // Caption (a box, or the run log only when unattended). False after a
    // failure, so a step that did not happen is never reported as done.
    bool guard(const QString& Caption, const std::function<void()>& Step);
    // An action failed with an error nobody caught before: it is reported
    // under Caption (reaching the run log, open or not), the outcome is
    // Failed, and a run still busy ends here, giving the controls back.
    void failAction(const QString& Caption, const QString& Text);

    // The Cancel button: true when no run is busy (the program should end);
    // during a run it asks the run to stop after the current table.
    bool CancelButtonClick();

    // Hooks of the window; any may be empty.
    std::function<void(const QString& text)> showWork;
    std::function<void(bool enabled)> enableRunControls;

private:
    void reportOpenFailure();

    TRunLog log_;
    bool unattended_ = false;
    bool haltOnError_ = false;
    bool busy_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool cancelEnabled_ = true;
    TRunOutcome outcome_ = TRunOutcome::None;
};
