#!/usr/bin/env bash
# Installs every Debian package Kest needs to build, test and run.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3 libpq-dev postgresql
  libcurl4-openssl-dev libgmime-3.0-dev libgumbo-dev libgif-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev libqt6sql6-sqlite
  fonts-liberation poppler-utils unrtf python3 python3-aiosmtpd xdg-utils xvfb breeze-icon-theme
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
