#!/usr/bin/env bash
# Installs what is missing, builds the client and the server-directory
# tool, makes a demo server directory (about 1,000 demo work requests) when
# there is none, and starts Kest on it. KEST_DEMO_DIR chooses the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/configure.sh
cmake --build build -j "$(nproc)" --target Kest Kestup KestAdm kest-newserver

demo="${KEST_DEMO_DIR:-$root/build/demo-server}"
if [ ! -f "$demo/KestSys.ini" ]; then
  echo "Making the demo server directory $demo"
  ./build/tools/kest-newserver --demo 1000 "$demo"
fi
# The demo directory's database utility is the one just built, as the
# client starts the server directory's own.
install -m 755 ./build/program/KestAdm "$demo/KestAdm"

exec ./build/program/Kest /P "$demo" "$@"
