#pragma once
// The hidden shell's program-wide state: what the command line asked for,
// where the program runs, and how far the change poll has read (the changed
// IDs and their taken flags are with the program-wide records, Globals.h).

#include "data/settings/ProgramState.h"
#include <QString>
#include <QStringList>

// "/Trace" or "/T" was given.
inline bool& TraceEnabled = programState().TraceEnabled;
// The number after "/Halt" (0 when absent or not a number): start-up stops
// at stage 3 or 4 inside the main window's creation, at 5 or 6 after it.
inline int& HaltStage = programState().HaltStage;
// "/Sql" was given.
inline bool& ForceSQL = programState().ForceSQL;
// "/P" or "/Path" gave a non-empty server path.
inline bool& ServerPathGiven = programState().ServerPathGiven;
// The folder of the running program.
inline QString& ProgramDir = programState().ProgramDir;
// The running program's file (its name is checked, its version shown and
// compared with the server's copy).
inline QString& ProgramFile = programState().ProgramFile;
// The change-table position reached by the last poll; 0 before the first.
inline qint64& LastChangeID = programState().LastChangeID;
// Set by the main window at the end of its creation.
inline bool& StartupComplete = programState().StartupComplete;

// The running client's command line without the program name, as the shell
// read it; the installer passes it on to the client it restarts. The
// program's seam reset empties it.
QStringList& ClientArguments();
