#!/usr/bin/env bash
# Renders every window of the client built so far, headless, into PNG files
# under build/pictures/, on a demo server directory (about 1,000 demo work
# requests) that it makes in the build folder when there is none.
# KEST_DEMO_DIR chooses the server directory.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/configure.sh
cmake --build build -j "$(nproc)" --target kest-pictures kest-newserver

demo="${KEST_DEMO_DIR:-$root/build/demo-server}"
if [ ! -f "$demo/KestSys.ini" ]; then
  echo "Making the demo server directory $demo"
  ./build/tools/kest-newserver --demo 1000 "$demo"
fi
rm -rf build/pictures
QT_QPA_PLATFORM=offscreen ./build/tools/pictures/kest-pictures "$demo" build/pictures
