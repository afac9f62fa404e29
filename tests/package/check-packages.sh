#!/usr/bin/env bash
# Checks the release packages in a folder: unpacks the .deb and looks at what a Linux desktop
# and dpkg will meet, looks inside the Windows zip and installer, and plays the page's zip.
#
# Usage: tests/package/check-packages.sh PACKAGES_DIR
#        tests/package/check-packages.sh --deb FILE    that .deb's checks alone, on its release
# Prints one line for each failed check and exits 1 if any failed. Each .deb is checked on the
# Debian release it is for: Debian 13's in the Debian 13 root (scripts/debian13-run, as root).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
version="$(sed -n 's/^project(Quenmar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Sets the variable $1 to the one file in $dir matching the pattern $2; fails and returns 1
# unless there is exactly one.
find_package() {
  # shellcheck disable=SC2206 # the pattern is meant to be expanded
  local matches=("$dir"/$2)
  if [ ${#matches[@]} -ne 1 ] || [ ! -f "${matches[0]}" ]; then
    fail "expected one $2 in $dir, found: ${matches[*]}"
    return 1
  fi
  printf -v "$1" '%s' "${matches[0]}"
}

# ---- The Debian package -------------------------------------------------------------------

# The Debian release this runs on (12, 13).
this_release() {
  (. /etc/os-release && echo "${VERSION_ID:-}")
}

check_deb() {
  local deb="$1" unpacked="$scratch/deb"
  local field release
  release="$(this_release)"
  declare -A expected=([Package]=quenmar [Version]="$version-1~deb$release" [Section]=games
                       [Architecture]="$(dpkg --print-architecture)")
  for field in "${!expected[@]}"; do
    [ "$(dpkg-deb -f "$deb" "$field")" = "${expected[$field]}" ] ||
      fail ".deb $field is '$(dpkg-deb -f "$deb" "$field")', not '${expected[$field]}'"
  done
  dpkg-deb -f "$deb" Maintainer | grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' ||
    fail ".deb Maintainer is not 'Name <address>': $(dpkg-deb -f "$deb" Maintainer)"
  [ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] ||
    fail ".deb Description has no long description"

  # Depends: the Qt libraries dpkg-shlibdeps found, the platform plugins, and nothing that
  # only the build needs (a -dev package, the asset generator's libraries, test frameworks).
  # The ABI package (qt6-base-abi, qt6-base-private-abi from Debian 13) comes with Qt's private
  # interfaces (window-system events, platform windows): it holds the package to the very Qt
  # it was built against. Each release names Qt's packages its own way: Debian 13's QtCore
  # ends in t64 (64-bit time).
  declare -A qt_libraries=([12]="libqt6core6 libqt6gui6 libqt6widgets6"
                           [13]="libqt6core6t64 libqt6gui6 libqt6widgets6")
  declare -A qt_abi=([12]=qt6-base-abi [13]=qt6-base-private-abi)
  local depends names name required allowed
  required="${qt_libraries[$release]:-} qt6-qpa-plugins qt6-wayland libc6"
  allowed="$required libgcc-s1 libstdc++6 ${qt_abi[$release]:-}"
  [ -n "${qt_abi[$release]:-}" ] || fail "no list of Qt's package names for Debian '$release'"
  depends="$(dpkg-deb -f "$deb" Depends)"
  names="$(echo "$depends" | tr ',|' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$')"
  for name in $required; do
    echo "$names" | grep -qxF "$name" || fail ".deb Depends lacks $name: $depends"
  done
  for name in $names; do
    grep -qxF "$name" < <(tr ' ' '\n' <<<"$allowed") ||
      fail ".deb Depends has an unexpected package $name: $depends"
  done
  # Every dependency exists in this release of Debian, with a version it can meet.
  apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
    fail ".deb cannot be installed here: $(tail -5 "$scratch/apt.log")"

  dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print "FAIL: not owned by root: " $0 } END { exit bad }' ||
    failures=$((failures + 1))

  lintian_clean "$deb"

  dpkg -x "$deb" "$unpacked"
  check_deb_files "$unpacked" "${expected[Version]}"
}

# Debian's own checker, as the release the package is for has it, down to its notes (the
# "I:" tags); none is let through.
lintian_clean() {
  local status=0
  lintian --display-info --fail-on none "$1" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || status=$?
  if [ $status -ne 0 ]; then
    fail "lintian could not check $(basename "$1") (status $status): $(cat "$scratch/lintian.err")"
  elif grep -q '^[EWI]: ' "$scratch/lintian.log"; then
    fail "lintian on $(basename "$1"): $(cat "$scratch/lintian.log")"
  fi
}

check_deb_files() {
  local unpacked="$1" package_version="$2"
  local desktop metainfo exec icon size png id

  # The .desktop entry: valid, and pointing at what the package installs.
  desktop=("$unpacked"/usr/share/applications/*.desktop)
  if [ ${#desktop[@]} -ne 1 ] || [ ! -f "${desktop[0]}" ]; then
    fail ".deb has not exactly one .desktop file: ${desktop[*]}"
    return
  fi
  if ! desktop-file-validate "${desktop[0]}" >"$scratch/desktop.log" 2>&1 || [ -s "$scratch/desktop.log" ]; then
    fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
  fi
  exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "${desktop[0]}")"
  icon="$(sed -n 's/^Icon=//p' "${desktop[0]}")"

  # Exec names the binary by a file name that the PATH of a Debian desktop finds.
  local binary=""
  for candidate in "$unpacked/usr/games/$exec" "$unpacked/usr/bin/$exec"; do
    [ -e "$candidate" ] && binary="$candidate"
  done
  if [ -z "$binary" ]; then
    fail "Exec=$exec is in neither /usr/games nor /usr/bin of the package"
  else
    [ -x "$binary" ] || fail "$binary is not executable"
    file -b "$binary" | grep -Eq '^ELF 64-bit LSB (pie )?executable, x86-64.*, stripped$' ||
      fail "$binary is not a stripped x86-64 ELF executable: $(file -b "$binary")"
    [ -f "$unpacked/usr/share/man/man6/$exec.6.gz" ] || fail "no manual page for $exec"
    # It starts with the system's libraries: still in its message loop after two seconds.
    local status=0
    timeout 2 env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" "$binary" \
      >"$scratch/run.log" 2>&1 || status=$?
    [ $status -eq 124 ] || fail "$exec ended at start-up with status $status: $(cat "$scratch/run.log")"
  fi

  # Icon names the hicolor theme icon, one PNG of each size.
  for size in 16 32 48 64 128; do
    png="$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    if [ ! -f "$png" ]; then
      fail "no ${size}x${size} icon for Icon=$icon"
    elif ! file -b "$png" | grep -q "^PNG image data, $size x $size,"; then
      fail "the ${size}x${size} icon is: $(file -b "$png")"
    fi
  done

  # The AppStream metadata: valid, named after its id, and describing this package.
  metainfo=("$unpacked"/usr/share/metainfo/*.metainfo.xml)
  if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
    fail ".deb has not exactly one metainfo file: ${metainfo[*]}"
    return
  fi
  # Not a single remark, down to the pedantic ones; then the tree as a whole: the metainfo
  # file together with the .desktop entry it launches.
  appstream_clean validate "${metainfo[0]}"
  appstream_clean validate-tree "$unpacked"
  id="$(xml_text "${metainfo[0]}" id)"
  [ "$(basename "${metainfo[0]}")" = "$id.metainfo.xml" ] ||
    fail "metainfo file $(basename "${metainfo[0]}") is not named after its id $id"
  # One application id for all: the desktop entry's name, which is also the Wayland app id.
  [ "$(basename "${desktop[0]}")" = "$id.desktop" ] ||
    fail "the desktop entry $(basename "${desktop[0]}") is not named after the id $id"
  [ "$(xml_text "${metainfo[0]}" "launchable[@type='desktop-id']")" = "$(basename "${desktop[0]}")" ] ||
    fail "metainfo launchable is not $(basename "${desktop[0]}")"
  [ "$(xml_text "${metainfo[0]}" "provides/binary")" = "$exec" ] ||
    fail "metainfo provides a binary other than $exec"
  [ "$(xml_text "${metainfo[0]}" "releases/release[1]" version)" = "$version" ] ||
    fail "metainfo's latest release is not $version"
  local problem
  while read -r problem; do
    fail "metainfo screenshots: $problem"
  done < <(screenshot_problems "${metainfo[0]}" "$root")

  # Debian's places for the licence and the changelog.
  grep -q '^License: Expat' "$unpacked/usr/share/doc/quenmar/copyright" 2>/dev/null ||
    fail "usr/share/doc/quenmar/copyright is missing or names no licence"
  if [ -f "$unpacked/usr/share/doc/quenmar/changelog.Debian.gz" ]; then
    zcat "$unpacked/usr/share/doc/quenmar/changelog.Debian.gz" >"$scratch/changelog"
    [ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$package_version" ] ||
      fail "the changelog's latest entry is not $package_version"
  else
    fail "no usr/share/doc/quenmar/changelog.Debian.gz"
  fi
}

# Runs appstreamcli's command $1 on $2; fails on an error, a warning, a hint or a remark,
# all but one: Debian 12's AppStream 0.16 does not know the <developer> tag, which AppStream
# 1.0 (Debian 13) asks for in place of <developer_name>.
appstream_clean() {
  if ! appstreamcli "$1" --no-net --pedantic "$2" >"$scratch/appstream.log" 2>&1 ||
     grep -v -e '^I: [^ ]* unknown-tag developer$' "$scratch/appstream.log" | grep -q '^[EWIP]: '; then
    fail "appstreamcli $1: $(cat "$scratch/appstream.log")"
  fi
}

# The text (or an attribute) of the first element at PATH under the root of an XML file.
xml_text() {
  python3 - "$@" <<'EOF'
import sys
import xml.etree.ElementTree as ET
node = ET.parse(sys.argv[1]).getroot().find(sys.argv[2])
if node is not None:
    print(node.get(sys.argv[3]) if len(sys.argv) > 3 else (node.text or "").strip())
EOF
}

# Prints a line for each screenshot of the metainfo file $1 that a software centre would not
# show as described, and one if there is none: each image lies under the homepage, at the
# path of a PNG in the source tree $2 (the README's pictures, docs/, published with the
# site), of the size its width and height give.
screenshot_problems() {
  python3 - "$@" <<'EOF'
import os
import struct
import sys
import xml.etree.ElementTree as ET
component = ET.parse(sys.argv[1]).getroot()
homepage = component.findtext("url[@type='homepage']", "").strip()
images = component.findall("screenshots/screenshot/image")
if not images:
    print("none")
for image in images:
    address = (image.text or "").strip()
    if not homepage or not address.startswith(homepage):
        print("%s is not under the homepage %s" % (address, homepage))
        continue
    path = os.path.join(sys.argv[2], address[len(homepage):])
    try:
        with open(path, "rb") as png:
            header = png.read(24)
    except OSError:
        print("%s is no file of the source tree" % address)
        continue
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        print("%s is not a PNG" % address)
        continue
    size = struct.unpack(">II", header[16:24])
    given = (int(image.get("width", 0)), int(image.get("height", 0)))
    if size != given:
        print("%s is %d x %d, the metainfo says %d x %d" % ((address,) + size + given))
EOF
}

# ---- The Windows zip and installer --------------------------------------------------------

# quenmar.exe must run on a bare Windows: a 64-bit GUI program that imports system DLLs only,
# none of the compiler's runtime DLLs (libstdc++-6, libgcc_s_seh-1, libwinpthread-1).
check_exe() {
  local exe="$1" what="$2" dll
  file -b "$exe" | grep -q '^PE32+ executable (GUI) x86-64' ||
    fail "$what is not a 64-bit Windows GUI program: $(file -b "$exe")"
  for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    [[ "${dll,,}" =~ ^(kernel32|user32|gdi32|shell32|advapi32|comctl32|comdlg32|ole32|msvcrt|ucrtbase|api-ms-win-.*)\.dll$ ]] ||
      fail "$what needs $dll, which Windows does not have"
  done
  # Explorer's properties and the taskbar show these: the version resource names the
  # publisher and the product, and the program carries its icon.
  local resources
  resources="$(7z l "$exe" 2>/dev/null)"
  grep -q ' \.rsrc/GROUP_ICON/' <<<"$resources" || fail "$what has no icon"
  grep -q ' \.rsrc/version\.txt$' <<<"$resources" || fail "$what has no version resource"
  7z x -so "$exe" .rsrc/version.txt 2>/dev/null | iconv -f UTF-16LE -t UTF-8 >"$scratch/version.txt" || true
  local field value
  for field in "CompanyName=The Quenmar developers" "ProductName=Quenmar" "FileVersion=$version"; do
    value="${field#*=}"
    grep -Eq "VALUE \"${field%%=*}\", +\"$value\"" "$scratch/version.txt" ||
      fail "$what's version resource lacks ${field%%=*} \"$value\""
  done
}

check_zip() {
  local zip="$1" unpacked="$scratch/zip" exe
  mkdir -p "$unpacked"
  unzip -q "$zip" -d "$unpacked"
  exe=("$unpacked"/*/quenmar.exe)
  if [ ! -f "${exe[0]}" ]; then
    fail "the zip has no quenmar.exe in its folder: $(unzip -Z1 "$zip" | tr '\n' ' ')"
    return
  fi
  check_exe "${exe[0]}" "the zip's quenmar.exe"
  [ -f "$(dirname "${exe[0]}")/LICENSE.txt" ] || fail "the zip has no LICENSE.txt beside quenmar.exe"
}

check_installer() {
  local installer="$1" unpacked="$scratch/installer" name
  [ "$(head -c 2 "$installer")" = "MZ" ] || fail "$installer does not start with MZ"
  7z l "$installer" >"$scratch/7z-list.log" 2>&1 || true
  grep -q '^Type = Nsis$' "$scratch/7z-list.log" ||
    fail "$installer is not an NSIS installer: $(grep '^Type = ' "$scratch/7z-list.log")"
  # A 64-bit installer for the 64-bit program: a 64-bit-only Windows cannot start a 32-bit one.
  file -b "$installer" | grep -q '^PE32+ executable (GUI) x86-64' ||
    fail "$installer is not a 64-bit Windows program: $(file -b "$installer")"
  # What it installs: the very quenmar.exe of the zip, the licence and an uninstaller.
  7z x -y -o"$unpacked" "$installer" >"$scratch/7z.log" 2>&1 ||
    { fail "7z cannot unpack the installer: $(tail -3 "$scratch/7z.log")"; return; }
  for name in quenmar.exe LICENSE.txt Uninstall.exe; do
    [ -f "$unpacked/$name" ] || fail "the installer does not install $name"
  done
  if [ -f "$unpacked/quenmar.exe" ]; then
    cmp -s "$unpacked/quenmar.exe" "$scratch"/zip/*/quenmar.exe ||
      fail "the installer's quenmar.exe differs from the zip's"
  fi
}

# ---- The page for the browser --------------------------------------------------------------

# The static site in a folder named after the zip: the page (its stylesheet inside), the
# program with the page's script, the icons, the web app's manifest and service worker, and
# the licence, and nothing else (the test build's fault switch least of all). Unpacked into a
# folder of a player's, its index.html opened from disk shows the window before the program
# has started and plays a whole game of the end-to-end table.
check_web_zip() {
  local zip="$1" unpacked="$scratch/web/My Games" site files
  local expected="LICENSE.txt index.html quenmar-16.png quenmar-192.png quenmar-32.png quenmar-512.png quenmar.js
    quenmar.webmanifest service-worker.js"
  mkdir -p "$unpacked"
  unzip -q "$zip" -d "$unpacked"
  site="$unpacked/$(basename "$zip" .zip)"
  if [ ! -d "$site" ]; then
    fail "the web zip has no folder $(basename "$zip" .zip): $(unzip -Z1 "$zip" | tr '\n' ' ')"
    return
  fi
  files="$(cd "$unpacked" && find . -type f -printf '%P\n' | sort | tr '\n' ' ')"
  [ "$files" = "$(for name in $expected; do printf '%s ' "$(basename "$site")/$name"; done)" ] ||
    fail "the web zip holds: $files"
  ! grep -q quenmar_fault "$site/quenmar.js" || fail "the web zip's quenmar.js has the test build's fault switch"
  /usr/bin/python3 "$root/tests/e2e/run.py" --target chromium --program "$site" --from-disk --only early-frame --only game \
    --work-dir "$scratch/web-e2e" >"$scratch/web.log" 2>&1 ||
    fail "the unpacked page does not play: $(cat "$scratch/web.log")"
}

if [ "$1" = --deb ]; then
  check_deb "$(realpath "$2")"
  exit $((failures != 0))
fi
dir="$(cd "$1" && pwd)"
# A .deb for each release, each checked on that release.
for release in 12 13; do
  find_package deb "quenmar_$version-1~deb${release}_*.deb" || continue
  if [ "$(this_release)" = "$release" ]; then
    check_deb "$deb"
  elif [ "$release" = 13 ]; then
    "$root/scripts/debian13-run" "$0" --deb "$deb" || failures=$((failures + 1))
  else
    fail "no Debian $release at hand to check $deb on"
  fi
done
find_package zip '*-win64.zip' && check_zip "$zip"
find_package installer '*-setup.exe' && check_installer "$installer"
find_package web_zip "quenmar-web-$version.zip" && check_web_zip "$web_zip"

if [ $failures -ne 0 ]; then
  echo "$failures package checks failed"
  exit 1
fi
echo "The packages in $dir passed their checks."
