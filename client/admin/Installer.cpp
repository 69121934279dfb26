/*
 * Picks the setup program for an install mode and starts it. InstallerFor only builds the command
 * from its parameters and launches nothing; RunInstaller feeds it the global state and starts the
 * result. In mode 1 the client's own arguments pass through restartArguments and follow /Args.
 */
#include "Installer.h"

#include "client/app/ShellState.h"
#include "data/settings/StartupGlobals.h"
#include "data/routines/DBIUtils.h"

#include <QDir>

namespace {

// Matches the whole argument in any case: /path matches /Path, /Path=x does not.
bool isSwitch(const QString& argument, const QStringList& names)
{
    for (const QString& name : names) {
        if (argument.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The client's arguments for its restart from the server folder.
QStringList restartArguments(const QStringList& arguments, bool sqlMode)
{
    static const QStringList pathSwitches{QStringLiteral("/P"), QStringLiteral("/Path"), QStringLiteral("/F"),
                                          QStringLiteral("/File")};
    QStringList restart;
    bool sqlGiven = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        restart << argument;
        sqlGiven = sqlGiven || isSwitch(argument, {QStringLiteral("/Sql")});
        // The value is made absolute against the current folder, as the restart may run from
        // another: in C:/Work, "/P data" becomes "/P C:/Work/data". Taking it with ++i keeps it
        // from being read as a switch. An empty value stays empty, since absoluteFilePath would
        // turn it into the current folder.
        if (isSwitch(argument, pathSwitches) && i + 1 < arguments.size()) {
            const QString& value = arguments[++i];
            restart << (value.isEmpty() ? value : QDir::cleanPath(QDir::current().absoluteFilePath(value)));
        }
    }
    if (sqlMode && !sqlGiven) {
        restart << QStringLiteral("/SQL");
    }
    return restart;
}

} // namespace

TInstallerStart InstallerFor(int Mode, const QString& ServerDir, const QString& ProgramDir, bool SqlMode,
                             const QStringList& Arguments)
{
    const QString server = NormalizePath(ServerDir);
    // Plain setup without arguments is the starting point, so an unknown mode gets it too.
    TInstallerStart start{QDir(server).filePath(QStringLiteral("setup")), {}, server};
    switch (Mode) {
    case 1: {
        start.Program = QDir(server).filePath(QStringLiteral("Kestup"));
        start.Arguments = {QStringLiteral("/L"), NormalizePath(ProgramDir)};
        const QStringList restart = restartArguments(Arguments, SqlMode);
        if (!restart.isEmpty()) {
            start.Arguments << QStringLiteral("/Args") << restart;
        }
        break;
    }
    case 2:
        start.Arguments = {QStringLiteral("/Auto")};
        break;
    default:
        // 3 and 0; the SQL client installer (4) is not provided here: the
        // PostgreSQL client library comes with the program, setup stands in.
        break;
    }
    return start;
}

kest::StartResult RunInstaller()
{
    const TInstallerStart start = InstallerFor(programState().InstallMode, programState().ServerDir,
                                               clientState().ProgramDir, programState().SQLMode, ClientArguments());
    kest::StartResult result = kest::startProgram(start.Program, start.Arguments, start.WorkingDir);
    // If the mode 1 program does not start, plain setup gets one try, and its outcome replaces the
    // first result.
    if (programState().InstallMode == 1 && !result.started) {
        const TInstallerStart setup =
            InstallerFor(3, programState().ServerDir, clientState().ProgramDir, programState().SQLMode);
        result = kest::startProgram(setup.Program, setup.Arguments, setup.WorkingDir);
    }
    return result;
}
