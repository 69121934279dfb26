#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/configure.sh
jobs=$(nproc)
cmake --build build -j "$jobs"

export QT_QPA_PLATFORM=offscreen
eval "$(bash "$root/scripts/test-servers.sh")"
trap 'bash "$root/scripts/test-servers.sh" stop "$KEST_TEST_SERVERS"' EXIT
cd build
ctest --output-on-failure -j "$jobs" --timeout 300
