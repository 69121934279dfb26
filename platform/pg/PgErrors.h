#pragma once
// Where the server's errors meet the engine's codes.

#include <QString>

struct pg_conn;
struct pg_result;

namespace kest::db::pg {

// The engine code for a SQLSTATE (EngineError for one it does not know).
int engineCode(const QString& sqlState);

// Throws EDBEngineError for a failed result (or, without one, for the
// connection's own error), with the engine code, a message naming the
// index, table or column involved, and the server's text as NativeMessage.
[[noreturn]] void fail(pg_conn* conn, const pg_result* res, const QString& context);

} // namespace kest::db::pg
