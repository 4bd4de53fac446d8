#!/usr/bin/env bash
# Set-up of a Debian 12 machine for Kalvex: installs what is missing, builds, then starts the
# program ("run") or runs the whole test suite headless ("test").
# Works as root (no sudo needed) or as a user with sudo. Idempotent: a second run installs nothing
# and rebuilds only what changed.
set -euo pipefail

mode=${1:-run}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libgtest-dev libgmock-dev
  libxlsxwriter-dev libgif-dev libsqlite3-dev
  fonts-liberation2
)
# The tests also read numbers under a German C locale, where strtod would take "," as the decimal mark.
# The report export tests read the exported PDF back with pdfinfo and pdftotext (poppler-utils);
# the table export tests check the XML and HTML files with xmllint (libxml2-utils).
if [ "$mode" = test ]; then
  packages+=(locales poppler-utils libxml2-utils)
fi

asroot=()
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
  asroot=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && [ ${#asroot[@]} -eq 0 ]; then
    echo "Missing packages (${missing[*]}) and neither root nor sudo available." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  "${asroot[@]}" apt-get update
  "${asroot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the locale de_DE.UTF-8 for the tests"
  "${asroot[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

build=${KX_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
# A configure that failed half-way leaves a cache but no build file: configure again then.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi

case "$mode" in
  run)
    cmake --build "$build" --target kalvex -j "$jobs"
    exec "$build/src/kalvex"
    ;;
  test)
    cmake --build "$build" -j "$jobs"
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: tools/setup.sh run|test" >&2
    exit 2
    ;;
esac
