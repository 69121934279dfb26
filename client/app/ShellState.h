#pragma once
// The hidden shell's program-wide state: what the command line asked for,
// where the program runs, and how far the change poll has read (the changed
// IDs and their taken flags are with the program-wide records, Globals.h).

#include <QString>

// "/Trace" or "/T" was given.
extern bool TraceEnabled;
// The number after "/Halt" (0 when absent or not a number): start-up stops
// at stage 3 or 4 inside the main window's creation, at 5 or 6 after it.
extern int HaltStage;
// "/Sql" was given.
extern bool ForceSQL;
// "/P" or "/Path" gave a non-empty server path.
extern bool ServerPathGiven;
// The folder of the running program.
extern QString ProgramDir;
// The running program's file (its name is checked, its version shown and
// compared with the server's copy).
extern QString ProgramFile;
// The change-table position reached by the last poll; 0 before the first.
extern qint64 LastChangeID;
// Set by the main window at the end of its creation.
extern bool StartupComplete;
