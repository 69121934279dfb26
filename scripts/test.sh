#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

# ccache: the same sources in another clone hit the same cache entries.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kest-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

export QT_QPA_PLATFORM=offscreen
eval "$(bash "$root/scripts/test-servers.sh")"
trap 'bash "$root/scripts/test-servers.sh" stop "$KEST_TEST_SERVERS"' EXIT
cd build
ctest --output-on-failure -j "$jobs" --timeout 300
