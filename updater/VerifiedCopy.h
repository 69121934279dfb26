#pragma once
// Replaces a program file with a copy of another without ever leaving a
// half-written program in its place: the bytes go to a temporary file in the
// destination's folder, which is flushed, read back and compared with the
// source (size and SHA-256), made executable (0755) and only then renamed
// over the destination. A failure at any step removes the temporary file,
// leaves the destination as it was and throws EFOpenError with the reason.
// The writer holds an exclusive lock (flock) on its temporary file until the
// rename, so a temporary file nobody holds locked belongs to a run that
// died in its copy (killed, or the machine went down) and may be removed
// (kest::removeAbandonedCopies, which also sweeps what AtomicFile left).
//
//     kest::removeAbandonedCopies(localDir + "/Kest");
//     kest::copyProgramFile(serverDir + "/Kest", localDir + "/Kest");

#include <QString>

namespace kest {

void copyProgramFile(const QString& source, const QString& destination);

} // namespace kest
