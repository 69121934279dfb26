#!/usr/bin/env bash
# Sourced by the run, test and picture scripts: installs what is missing,
# sets up the compiler cache and configures the build folder, the same way
# for all three so that they share one build.
bash scripts/install-deps.sh

# ccache: the same sources in another clone hit the same cache entries. The
# build uses precompiled headers, which ccache caches only when told that
# their time stamps and defines may be ignored.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kest-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
