#pragma once

namespace kest {
// Fixes the process's time zone once at start. Without TZ, the C library
// reads the zone file again at every local-time conversion, which made date
// fields several times slower to read; naming the same file in TZ keeps the
// zone and reads it once. A TZ the user set is left alone.
void settleTimeZone();
} // namespace kest
