#pragma once
// The system side of startWatchedProgram (see Seams.h).

#include "Seams.h"

namespace kest {

StartResult systemStartWatched(const QString& program, const QStringList& arguments, ProgramEndHandler ended);

} // namespace kest
