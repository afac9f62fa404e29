#!/usr/bin/env bash
# Installs, plays and removes the Windows packages as a player would, under Wine in a
# throw-away prefix: the installer silently into Program Files, its Start-menu shortcut and
# its Add/Remove Programs entry, one whole game from where it installed the program,
# installing again over it, and the silent uninstall, which must take away everything the
# install made; then the zip, unpacked into a folder of its own, played from there.
#
# Usage: tests/package/windows-packages-test.sh PACKAGES_DIR [WORK_DIR]
# WORK_DIR (default build/package-test/windows) is emptied first and holds the prefix, the
# listings of the prefix before and after each step and the end-to-end harness's output.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/wine-address-layout.sh"
packages="$(cd "$1" && pwd)"
work="$(realpath -m "${2:-$root/build/package-test/windows}")"
version="$(sed -n 's/^project(Quenmar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
installer=("$packages"/quenmar-*-setup.exe)
zip=("$packages"/quenmar-*-win64.zip)
[ -f "${installer[0]}" ] && [ -f "${zip[0]}" ] || { echo "no installer or zip in $packages" >&2; exit 2; }

rm -rf "$work"
mkdir -p "$work/home"
# Wine writes menu entries and file types into the home folder whatever the prefix: a home of
# its own keeps the host's untouched, and the menu builder is off besides.
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Installing needs no display: nothing of the installer may wait for a person.
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Writes what the prefix holds to $work/$1.txt once every Wine process has ended (the hives
# are saved then). Left out is what Wine writes of its own: on every start with a display,
# the display adapter's driver date and the monitor's properties; and the debugger's
# settings, the first time Wine's desktop process is left without its display as a session
# of the end-to-end harness ends; and the device classes' names and the network cards' key,
# which Wine's own device set-up writes and, on a loaded machine, writes again part way
# through a session (seen: the names and the key gone from the listing after the uninstall,
# which touches neither).
snapshot() {
  wineserver -w
  "$root/tests/package/wine_snapshot.py" "$WINEPREFIX" |
    grep -v -e '^value HKLM\\System\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\[0-9]*: "DriverDateData"=' \
            -e '^value HKLM\\System\\CurrentControlSet\\Control\\Class\\{[0-9A-F-]*}: @=' \
            -e '^key HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards$' \
            -e '^[a-z]* HKLM\\System\\CurrentControlSet\\Enum\\DISPLAY\\' \
            -e '^[a-z]* HKCU\\Software\\Wine\\WineDbg\(:\|$\)' >"$work/$1.txt" || true
}

# Plays one whole game with the program at the Unix path $1, through the end-to-end harness.
play() {
  /usr/bin/python3 "$root/tests/e2e/run.py" --target wine --program "$1" --wine "$root/scripts/wine-run" \
    --only game --work-dir "$work/$2" || fail "the game with $1 did not pass"
}

started=$SECONDS
echo "Making a throw-away Wine prefix"
wineboot -i >/dev/null 2>&1
"$root/scripts/wine-prefix" "$WINEPREFIX" >/dev/null
snapshot bare

# ---- The installer --------------------------------------------------------------------------

program_files='C:\Program Files\Quenmar'
installed="$WINEPREFIX/drive_c/Program Files/Quenmar"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quenmar/Quenmar.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenmar'

echo "Installing $(basename "${installer[0]}") silently"
wine "${installer[0]}" /S || fail "the installer ended with status $?"
snapshot installed
LC_ALL=C comm -13 "$work/bare.txt" "$work/installed.txt" >"$work/install-made.txt"
echo "The install made:"
sed 's/^/  /' "$work/install-made.txt"

# The files, the shortcut and the Add/Remove Programs entry, each as a line of the listing.
while IFS= read -r line; do
  grep -qxF "$line" "$work/installed.txt" || fail "after the install, the prefix lacks: $line"
done <<EOF
file $program_files\\quenmar.exe
file $program_files\\LICENSE.txt
file $program_files\\Uninstall.exe
file C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quenmar\\Quenmar.lnk
value $uninstall_key: "DisplayName"="Quenmar"
value $uninstall_key: "DisplayVersion"="$version"
value $uninstall_key: "Publisher"="The Quenmar developers"
value $uninstall_key: "DisplayIcon"="C:\\\\Program Files\\\\Quenmar\\\\quenmar.exe"
value $uninstall_key: "UninstallString"="\\"C:\\\\Program Files\\\\Quenmar\\\\Uninstall.exe\\""
EOF
unzip -p "${zip[0]}" '*/quenmar.exe' | cmp -s - "$installed/quenmar.exe" ||
  fail "the installed quenmar.exe is not the zip's"

# The shortcut starts the installed program in its folder and shows the program's icon.
if [ -f "$shortcut" ]; then
  "$root/tests/package/shortcut.py" "$shortcut" >"$work/shortcut.txt"
  expected="target=$program_files\\quenmar.exe
icon=$program_files\\quenmar.exe,0
working-dir=$program_files"
  [ "$(cat "$work/shortcut.txt")" = "$expected" ] ||
    fail "the Start-menu shortcut holds $(cat "$work/shortcut.txt"), not $expected"
fi

echo "Playing the installed program"
play "$installed/quenmar.exe" play-installed
snapshot played

echo "Installing again over it"
wine "${installer[0]}" /S || fail "installing again ended with status $?"
snapshot reinstalled
diff "$work/played.txt" "$work/reinstalled.txt" >"$work/reinstall-changed.txt" ||
  fail "installing again left the prefix otherwise than the first install: $(cat "$work/reinstall-changed.txt")"

# As Add/Remove Programs does: the uninstall command from the registry, here with /S. It
# copies itself into the temporary folder and returns at once: snapshot waits for the copy.
echo "Uninstalling silently"
wine "$program_files\\Uninstall.exe" /S || fail "the uninstaller ended with status $?"
snapshot uninstalled
LC_ALL=C comm -12 "$work/install-made.txt" "$work/uninstalled.txt" >"$work/uninstall-left.txt"
[ ! -s "$work/uninstall-left.txt" ] ||
  fail "the uninstall left what the install made: $(cat "$work/uninstall-left.txt")"
# Nothing else changed either, but for the uninstaller's own copy in the user's temporary
# folder, which it cannot delete while it runs and leaves to Windows to delete at the next
# restart.
LC_ALL=C comm -3 "$work/bare.txt" "$work/uninstalled.txt" |
  grep -v -E '^	(file|folder) C:\\users\\[^\\]+\\Temp\\~nsu[0-9A-Za-z]*\.tmp(\\Un\.exe)?$' |
  grep -v -E '^	value HKLM\\System\\CurrentControlSet\\Control\\Session Manager: "PendingFileRenameOperations"=str\(7\):"(\\\\\?\?\\\\C:\\\\users\\\\[^\\]+\\\\Temp\\\\~nsu[0-9A-Za-z]*\.tmp(\\\\Un\.exe)?\\0\\0)+"$' \
    >"$work/uninstall-changed.txt" || true
[ ! -s "$work/uninstall-changed.txt" ] ||
  fail "after the uninstall the prefix differs from the bare one: $(cat "$work/uninstall-changed.txt")"

# ---- The zip --------------------------------------------------------------------------------

echo "Unpacking $(basename "${zip[0]}") and playing from there"
mkdir -p "$work/My Games"
unzip -q "${zip[0]}" -d "$work/My Games"
unpacked=("$work/My Games"/*/quenmar.exe)
play "${unpacked[0]}" play-zip

if [ $failures -ne 0 ]; then
  echo "$failures checks of the Windows packages failed (see $work)"
  exit 1
fi
# The prefix was for this run only.
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX" "$HOME"
echo "The Windows packages installed, played and uninstalled cleanly in $((SECONDS - started)) s."
