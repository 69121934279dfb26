#pragma once
// Replaces a program file with a copy of another without ever leaving a
// half-written program in its place: the bytes go to a temporary file in the
// destination's folder, which is flushed, read back and compared with the
// source (size and SHA-256), made executable (0755) and only then renamed
// over the destination. A failure at any step removes the temporary file,
// leaves the destination as it was and throws EFOpenError with the reason.
//
//     kest::copyProgramFile(serverDir + "/Kest", localDir + "/Kest");

#include <QString>

namespace kest {

void copyProgramFile(const QString& source, const QString& destination);

} // namespace kest
