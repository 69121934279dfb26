#!/usr/bin/env bash
# Installs what is missing, builds the client and the server-directory
# tool, makes a demo server directory (about 1,000 demo work requests) when
# there is none, and starts Kest on it. KEST_DEMO_DIR chooses the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kest-ccache}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target Kest Kestup KestAdm kest-newserver

demo="${KEST_DEMO_DIR:-$root/build/demo-server}"
if [ ! -f "$demo/KestSys.ini" ]; then
  echo "Making the demo server directory $demo"
  ./build/tools/kest-newserver --demo 1000 "$demo"
fi
exec ./build/client/Kest /P "$demo" "$@"
