#pragma once
// Files handed to another program (a mail program, a document viewer) that
// reads them after the hand-off returns. Each running program keeps them
// in a folder of its own, locked for as long as it lives; the folder goes
// when the program ends (unless a watched program it started still runs),
// and folders whose program has ended without removing them (a crash, or a
// mail program still open at the end) are removed at the next start.
//
//     const QString folder = kest::handedFilesFolder(tempDir);   // write there
//     kest::removeLeftHandedFiles(tempDir);                      // at start

#include <QString>

namespace kest {

// This process's folder for handed files under Root ("handed-" and a
// unique ending), made and locked on first use (again when it has gone).
// EFOpenError when it cannot be made.
QString handedFilesFolder(const QString& Root);
// Removes the handed-file folders under Root that no living process holds;
// never this process's own. Gives the number removed.
int removeLeftHandedFiles(const QString& Root);

} // namespace kest
