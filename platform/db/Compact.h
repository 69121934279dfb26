#pragma once
// A database taken for one program alone, and the compaction that needs it.

class TDatabase;

namespace kest::db {

// Holds the database for this program alone while it lives: other programs
// can neither open it nor have it open meanwhile. EDBEngineError TableBusy
// naming a user when another program has it open. Holds nest: an inner one
// leaves the database to the outer.
class ExclusiveDatabase {
public:
    explicit ExclusiveDatabase(TDatabase& db);
    ~ExclusiveDatabase();
    ExclusiveDatabase(const ExclusiveDatabase&) = delete;
    ExclusiveDatabase& operator=(const ExclusiveDatabase&) = delete;

private:
    TDatabase& db_;
};

// Rewrites the database file without its free pages (VACUUM). Refused with
// EDBEngineError TableBusy naming a user while another program has the
// database open, and with EngineError inside a transaction.
void compactDatabase(TDatabase& db);

} // namespace kest::db
