#pragma once
// The demo data of a benchmark program that runs each benchmark on either
// server: the demo database, made at its first use, its copy on the
// PostgreSQL server named (inactive without one), and the benchmark
// argument that chooses the server.

#include "DemoDatabase.h"
#include "PgDemoDatabase.h"

#include <benchmark/benchmark.h>

namespace kest::bench {

inline DemoDatabase& demo()
{
    static DemoDatabase d;
    return d;
}

inline PgDemoDatabase& demoPg()
{
    static PgDemoDatabase p(demo());
    return p;
}

// Whether the benchmark runs in SQL mode: its second argument is 1.
inline bool sqlMode(const benchmark::State& state)
{
    return state.range(1) == 1;
}

// Skips a SQL-mode benchmark, with its reason, when no server is named.
// The demo data is made first: the dictionary's names are those of its
// tables only from then on.
inline bool skipWithoutServer(benchmark::State& state)
{
    demo();
    if (sqlMode(state) && !demoPg().active()) {
        state.SkipWithError("no PostgreSQL server named");
        return true;
    }
    return false;
}

} // namespace kest::bench
