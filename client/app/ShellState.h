#pragma once
// The client's command line as the shell read it. What the command line
// asked for and where the program runs are members of the client's state.

#include "client/app/ClientState.h"
#include <QString>
#include <QStringList>

// The running client's command line without the program name, as the shell
// read it; the installer passes it on to the client it restarts. The
// program's seam reset empties it.
QStringList& ClientArguments();
