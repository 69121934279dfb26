#pragma once
// The client's one way out. Whatever ends it (the end of the run, a
// shutdown, a fatal error, a failed start), and however deep in nested
// dialogs that happens, unsaved edits are cancelled, open transactions
// rolled back, record locks released and the databases closed before the
// process ends, so other users never meet a lock or a half-written save
// left behind.

namespace kest::shell {

// Cancels every edit, rolls back every transaction and closes every
// database of the session, then frees the program's database components.
// Errors are ignored: the program is ending.
void ReleaseDatabases();

// Makes every halt of the program release the databases first.
void installControlledExit();

} // namespace kest::shell
