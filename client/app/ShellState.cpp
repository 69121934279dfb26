#include "ShellState.h"

bool TraceEnabled = false;
int HaltStage = 0;
bool ForceSQL = false;
bool ServerPathGiven = false;
QString ProgramDir;
QString ProgramFile;
qint64 LastChangeID = 0;
bool StartupComplete = false;
