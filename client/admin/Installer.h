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
// in ProgramDir; SqlMode passes "/SQL" on to the restarted client.
TInstallerStart InstallerFor(int Mode, const QString& ServerDir, const QString& ProgramDir, bool SqlMode);

// Starts the program for the global InstallMode and returns at once; a
// Kestup that does not start is replaced by setup. The result is that of
// the last start.
kest::StartResult RunInstaller();
