#pragma once
// The built-in type oids the driver binds and reads (fixed by the server's
// catalogue, the same in every database).

namespace kest::db::pgtype {
constexpr unsigned int Bool = 16;
constexpr unsigned int Bytea = 17;
constexpr unsigned int Int8 = 20;
constexpr unsigned int Int2 = 21;
constexpr unsigned int Int4 = 23;
constexpr unsigned int Text = 25;
constexpr unsigned int Float4 = 700;
constexpr unsigned int Float8 = 701;
constexpr unsigned int Varchar = 1043;
constexpr unsigned int Date = 1082;
constexpr unsigned int Time = 1083;
constexpr unsigned int Timestamp = 1114;
constexpr unsigned int Numeric = 1700;
} // namespace kest::db::pgtype
