#!/usr/bin/env bash
# Builds the Linux .deb for the Debian release this runs on, into OUTPUT_DIR: on this machine
# for its own release, and through scripts/debian13-run for Debian 13.
#
# Usage: packaging/build-deb.sh BUILD_DIR OUTPUT_DIR
# JOBS sets the build's parallelism (default: the number of processors); SOURCE_DATE_EPOCH,
# when set, the time stamped into the files.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
out="$(cd "$2" && pwd)"

# The binary gets the flags a Debian package build would give it: hardening on, source paths
# made relative. Debian keeps games in /usr/games.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENMAR_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

# cpack works in a folder of its own in the build tree; only the package moves to $out.
rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >"$build/cpack.log" 2>&1 ||
  { cat "$build/cpack.log" >&2; exit 1; }
find "$build/cpack" -maxdepth 1 -type f -name '*.deb' -exec mv -t "$out" {} +
