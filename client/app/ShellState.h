#pragma once
// The hidden shell's program-wide state: what the command line asked for
// and where the program runs (members of the client's state).

#include "client/app/ClientState.h"
#include <QString>
#include <QStringList>

// "/Trace" or "/T" was given.
inline bool& TraceEnabled = clientState().TraceEnabled;
// The number after "/Halt" (0 when absent or not a number): start-up stops
// at stage 3 or 4 inside the main window's creation, at 5 or 6 after it.
inline int& HaltStage = clientState().HaltStage;
// "/Sql" was given.
inline bool& ForceSQL = clientState().ForceSQL;
// "/P" or "/Path" gave a non-empty server path.
inline bool& ServerPathGiven = clientState().ServerPathGiven;
// The folder of the running program.
inline QString& ProgramDir = clientState().ProgramDir;
// The running program's file (its name is checked, its version shown and
// compared with the server's copy).
inline QString& ProgramFile = clientState().ProgramFile;
// Set by the main window at the end of its creation.
inline bool& StartupComplete = clientState().StartupComplete;

// The running client's command line without the program name, as the shell
// read it; the installer passes it on to the client it restarts. The
// program's seam reset empties it.
QStringList& ClientArguments();
