#pragma once
// What the client updater does, without its window: reads the command line,
// copies the server's newer client (and the files named by [Update] Files of
// the server's KestSys.ini) into the local folder, and restarts the client,
// or starts the server's setup program when nothing newer was copied or a
// step failed. The window (TUpdateClientForm) shows the status lines and
// supplies the waits.

#include "platform/sys/VersionNote.h"

#include <QString>
#include <QStringList>
#include <functional>

class TKestParam;

class TUpdateClient {
public:
    // How a run ended; the program's exit code.
    enum Outcome {
        Restarted = 0,       // a newer client was copied and started again
        Stopped = 1,         // a message ended the run (bad command line, no local client)
        SetupStarted = 2,    // nothing newer, or a failure: setup was started
        RestartFailed = 3,   // the copy succeeded but the client did not start
    };

    // SourceDir: the folder the updater runs from (the server directory).
    explicit TUpdateClient(const QString& SourceDir);

    // Shows a status line (the window holds it for a second).
    std::function<void(const QString& Text)> onStatus;
    // Waits the milliseconds given; empty: no wait.
    std::function<void(int Milliseconds)> onWait;

    // The whole job, from the first status line to the start of the client
    // or of setup. Arguments: the command line, program name first.
    Outcome Run(const QStringList& Arguments);

    // The command-line handler of "/L" and "/Args".
    void ParamMatch(TKestParam& Sender, bool& Continue);
    // Copies FileName from the source folder into the local folder when its
    // version is higher than the local client's; true when copied. First
    // removes the temporary copies of FileName that a run which died in its
    // copy left in the local folder. Throws
    // "Copy of <FileName> failed." when the copy fails, and the version
    // reader's errors when the source carries no readable version.
    bool CopyTheFile(const QString& FileName);
    // Starts the source folder's setup program.
    void RunSetupProgram();

    // The files copied besides the client: [Update] Files of the source
    // folder's KestSys.ini, separated by commas or semicolons. A name that
    // is not a plain file name is refused with an exception.
    QStringList UpdateFiles() const;

    const QString& SourceDir() const { return sourceDir_; }
    // The local folder as given by "/L" (canonical once Run has found it).
    const QString& LocalDir() const { return localDir_; }
    // The "/Args" text: each argument preceded by one blank.
    const QString& RestartParams() const { return restartParams_; }
    // The "/Args" arguments as they were given; the client restarts with these.
    const QStringList& RestartArgs() const { return restartArgs_; }

private:
    void status(const QString& text);
    void wait(int milliseconds);
    Outcome runSteps(const QStringList& arguments);
    Outcome restart();

    QString sourceDir_;
    QString localDir_;
    QString restartParams_;
    QStringList restartArgs_;
    kest::FixedFileInfo referenceVersion_;
};
