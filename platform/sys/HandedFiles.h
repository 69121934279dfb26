#pragma once
// Files handed to another program (a mail program, a document viewer) that
// reads them after the hand-off returns. Each running program keeps them
// in a folder of its own, locked for as long as it lives, and a watched
// program it starts holds the lock too, for as long as that one runs: a
// mail program still reading its files keeps them whatever became of the
// client that started it. The folder goes when the program ends (unless a
// watched program it started still runs), and folders that nobody holds
// any more (their client crashed, or ended while its mail program was
// open) are removed at the next start.
//
//     const QString folder = kest::handedFilesFolder(tempDir);   // write there
//     kest::removeLeftHandedFiles(tempDir);                      // at start

#include <QString>
#include <vector>

namespace kest {

// This process's folder for handed files under Root ("handed-" and a
// unique ending), made and locked on first use (again when it has gone).
// EFOpenError when it cannot be made.
QString handedFilesFolder(const QString& Root);
// Removes the handed-file folders under Root that no living process holds;
// never this process's own. Gives the number removed.
int removeLeftHandedFiles(const QString& Root);
// New descriptors of the locks of this process's folders, each closed on
// exec, for a program about to be started: the program that inherits them
// (its start clears their close-on-exec) holds the folders while it runs.
// The caller closes them once the program has started.
std::vector<int> duplicateHandedFolderLocks();

} // namespace kest
