#pragma once
// A standard database's journal mode, chosen once when it is made.

namespace kest::db {

// How a database file journals its writes. Chosen when the database is made
// and kept in the file itself; the programs that open it never change it,
// so every client of one database works in the same mode.
enum class JournalMode {
    // A rollback journal and POSIX locks: what a network file system can share.
    Rollback,
    // A write-ahead log: readers never wait for a writer, but the log's
    // index lives in shared memory that only programs on the machine whose
    // disk holds the file can share.
    WriteAhead,
    // A program's own throwaway database (its scratch results): a rollback
    // journal kept in memory and nothing forced to the disk. Every opening
    // works so; a crash loses it, as ending the program does anyway.
    Scratch,
};

} // namespace kest::db
