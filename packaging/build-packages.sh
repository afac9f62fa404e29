#!/usr/bin/env bash
# Builds the release packages (the Linux .deb, the Windows .zip and installer, the page's
# quenmar-web-<version>.zip) into one folder, checks them, and prints their paths.
#
# Usage: packaging/build-packages.sh [OUTPUT_DIR]   (default: build/packages)
# JOBS sets the build's parallelism (default: the number of processors).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build/packages}" && cd "${1:-$root/build/packages}" && pwd)"
jobs="${JOBS:-$(nproc)}"
linux="$root/build/package-linux"
windows="$root/build/package-windows"
web="$root/build/package-web"

# One time for everything that stamps a time into a file (strip, for one, writes it into the
# header of quenmar.exe): the zip and the installer then carry the very same program, and
# building the same commit again gives the same programs.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
export SOURCE_DATE_EPOCH

# The Linux binary gets the flags a Debian package build would give it: hardening on,
# source paths made relative. Debian keeps games in /usr/games.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=Release -DQUENMAR_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$linux" -j "$jobs"

cmake -S "$root" -B "$windows" --toolchain "$root/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUENMAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$windows" -j "$jobs"

# The page, through Emscripten's own toolchain file; its compiler runs under Node, which
# finds Debian's JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
cmake -S "$root" -B "$web" --toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DQUENMAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$web" -j "$jobs" --target quenmar_web_zip

# cpack works in a folder of its own in each build tree; only the packages move to $out,
# which holds this run's packages and nothing older.
rm -f "$out"/*.deb "$out"/*.zip "$out"/*.exe
for build in "$linux" "$windows"; do
  rm -rf "$build/cpack"
  cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >"$build/cpack.log" 2>&1 ||
    { cat "$build/cpack.log" >&2; exit 1; }
  find "$build/cpack" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' -o -name '*.exe' \) \
    -exec mv -t "$out" {} +
done
mv -t "$out" "$web"/quenmar-web-*.zip

"$root/tests/package/check-packages.sh" "$out"

echo "Packages:"
for package in "$out"/*; do
  printf '  %s (%s bytes)\n' "$package" "$(stat -c %s "$package")"
done
