#pragma once
// What the files of PgConnection (PgConnection*.cpp) share among
// themselves; for them alone.

#include <QStringView>

struct pg_conn;

namespace kest::db::pg {

// The hidden row identity: an identity column the driver adds to every
// table it creates. It never changes for a row (unlike the server's
// physical row address, which moves on every update), is unique, and is
// a 64-bit integer as the engine's bookmarks expect.
inline constexpr const char* kRowId = "kest_rowid";

// Waits until the socket can be read, or written too when asked; false
// when timeoutMs passed first. A failing poll counts as ready: libpq then
// meets the error itself and reports it.
bool socketReady(pg_conn* conn, bool write, int timeoutMs);

// The word of SQL (ASCII letters, digits and "_") at from, after white
// space; empty when none is there. From moves past it.
QStringView wordAt(QStringView sql, qsizetype& from);

} // namespace kest::db::pg
