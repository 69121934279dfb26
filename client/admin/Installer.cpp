#include "Installer.h"

#include "client/app/ShellState.h"
#include "data/settings/StartupGlobals.h"
#include "data/windows/DBIUtils.h"

#include <QDir>

TInstallerStart InstallerFor(int Mode, const QString& ServerDir, const QString& ProgramDir, bool SqlMode)
{
    const QString server = NormalizePath(ServerDir);
    TInstallerStart start{QDir(server).filePath(QStringLiteral("setup")), {}, server};
    switch (Mode) {
    case 1:
        start.Program = QDir(server).filePath(QStringLiteral("Kestup"));
        start.Arguments = {QStringLiteral("/L"), NormalizePath(ProgramDir)};
        if (SqlMode) {
            start.Arguments << QStringLiteral("/Args") << QStringLiteral("/SQL");
        }
        break;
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
    const TInstallerStart start = InstallerFor(InstallMode, ServerDir, ProgramDir, SQLMode);
    kest::StartResult result = kest::startProgram(start.Program, start.Arguments, start.WorkingDir);
    if (InstallMode == 1 && !result.started) {
        const TInstallerStart setup = InstallerFor(3, ServerDir, ProgramDir, SQLMode);
        result = kest::startProgram(setup.Program, setup.Arguments, setup.WorkingDir);
    }
    return result;
}
