#include "ShellState.h"

QStringList& ClientArguments()
{
    static QStringList arguments;
    return arguments;
}
