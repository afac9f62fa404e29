#!/usr/bin/env bash
# Builds the release packages (the Linux .deb for Debian 12 and for Debian 13, the Windows .zip
# and installer, the page's quenmar-web-<version>.zip) into one folder, checks them, and prints
# their paths. As root (or through sudo): Debian 13's .deb is built in a chroot.
#
# Usage: packaging/build-packages.sh [OUTPUT_DIR]   (default: build/packages)
# JOBS sets the build's parallelism (default: the number of processors).
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exec sudo -E "$0" "$@"

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build/packages}" && cd "${1:-$root/build/packages}" && pwd)"
jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"
linux="$root/build/package-linux"
windows="$root/build/package-windows"
web="$root/build/package-web"

# One time for everything that stamps a time into a file (strip, for one, writes it into the
# header of quenmar.exe): the zip and the installer then carry the very same program, and
# building the same commit again gives the same programs.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
export SOURCE_DATE_EPOCH

# Only this run's packages in $out.
rm -f "$out"/*.deb "$out"/*.zip "$out"/*.exe

# A .deb for each Debian release: Debian 12's built here, Debian 13's in a Debian 13 root.
"$root/packaging/build-deb.sh" "$linux" "$out"
"$root/scripts/debian13-run" "$root/packaging/build-deb.sh" "$linux-deb13" "$out"

cmake -S "$root" -B "$windows" --toolchain "$root/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUENMAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$windows" -j "$jobs"

# The page, through Emscripten's own toolchain file; its compiler runs under Node, which
# finds Debian's JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
cmake -S "$root" -B "$web" --toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUENMAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$web" -j "$jobs" --target quenmar_web_zip

# cpack works in a folder of its own in the build tree; only the packages move to $out.
rm -rf "$windows/cpack"
cpack --config "$windows/CPackConfig.cmake" -B "$windows/cpack" >"$windows/cpack.log" 2>&1 ||
  { cat "$windows/cpack.log" >&2; exit 1; }
find "$windows/cpack" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.exe' \) -exec mv -t "$out" {} +
mv -t "$out" "$web"/quenmar-web-*.zip

"$root/tests/package/check-packages.sh" "$out"

echo "Packages:"
for package in "$out"/*; do
  printf '  %s (%s bytes)\n' "$package" "$(stat -c %s "$package")"
done
