#pragma once
// Starting the program that installs or updates the client, chosen by
// InstallMode: the client updater Kestup (1), the server's setup with
// "/Auto" (2) or without arguments (3, and 0). The caller ends the program.

#include "platform/sys/Seams.h"

#include <QString>
#include <QStringList>

// A program start: what, with which arguments, from which folder.
struct TInstallerStart {
    QString Program;
    QStringList Arguments;
    QString WorkingDir;
    bool operator==(const TInstallerStart&) const = default;
};

// What RunInstaller starts for Mode from ServerDir, for a client installed
// in ProgramDir and started with the command line Arguments (without the
// program name). The updater restarts the client with Arguments, so that a
// client that found its server only by "/P" finds it again; the restart
// runs in the server folder, so relative "/P", "/Path", "/F" and "/File"
// values are made absolute. SqlMode adds "/SQL" unless Arguments has it.
TInstallerStart InstallerFor(int Mode, const QString& ServerDir, const QString& ProgramDir, bool SqlMode,
                             const QStringList& Arguments = {});

// Starts the program for the global InstallMode and returns at once, passing
// on ClientArguments() (ShellState.h); a Kestup that does not start is
// replaced by setup. The result is that of the last start.
kest::StartResult RunInstaller();
