#pragma once
// Starts another program without waiting for it and reports a failed start
// by codes and a text. The program and its parameters travel as an
// argument list through the program-start seam, never as a shell line.

#include <QString>
#include <QStringList>

enum class Tshow { Normal, Minimized, Maximized };

class TExec {
public:
    TExec() = default;

    QString ProgName() const { return progName_; }
    void SetProgName(const QString& name) { progName_ = name; }
    // The parameters, one list entry per argument (a path with blanks stays one).
    QStringList ProgParams() const { return progParams_; }
    void SetProgParams(const QStringList& params) { progParams_ = params; }
    Tshow Show() const { return show_; }
    void SetShow(Tshow show) { show_ = show; }
    // Kept with the launcher; Execute never waits whatever they say.
    bool Wait() const { return wait_; }
    void SetWait(bool wait) { wait_ = wait; }
    int Timeout() const { return timeout_; }
    void SetTimeout(int timeout) { timeout_ = timeout; }

    // 0 after a successful start, 1 after a failed one.
    int Returncode() const { return returncode_; }
    // The start's failure code (below 32) when it failed.
    int Reasoncode() const { return reasoncode_; }
    // At least 32 after a successful start.
    int Instance() const { return instance_; }
    // The failure's text; empty after a successful start.
    QString Message() const { return message_; }

    // Starts the program; the outcome is read from the properties. Raises nothing.
    void Execute();

    // The text of a failure code (0 to 31).
    static QString ReasonText(int code);

private:
    QString progName_;
    QStringList progParams_;
    Tshow show_ = Tshow::Normal;
    bool wait_ = false;
    int timeout_ = 0;
    int returncode_ = 0;
    int reasoncode_ = 0;
    int instance_ = 0;
    QString message_;
};
