#!/usr/bin/env bash
# Installs each .deb as a player gets it, on the Debian release it is for (its version ends in
# ~deb12 or ~deb13) with nothing else: a copy of a bare debootstrap root of that release
# (scripts/debian-root). `apt-get install ./quenmar_*.deb`
# there must bring everything the game needs; the game, started in the root, opens its window
# on the host's X server and plays one whole game; its desktop entry is valid, a desktop
# finds its command and its icon; and `apt-get purge` with `apt-get autoremove --purge` must
# leave the root with the very packages and files it had before.
#
# Usage: tests/package/deb-install-test.sh PACKAGES_DIR [WORK_DIR]     (root, or through sudo)
#        tests/package/deb-install-test.sh --deb FILE WORK_DIR                  (that .deb alone)
# WORK_DIR (default build/package-test/debian) holds, in debNN for each release, the copy of
# the root while the test runs, the listings of it and the end-to-end harness's output.
# QUENMAR_TEST_ROOT_CACHE (default /var/cache/quenmar-test-root) keeps the bare roots and the
# downloaded packages between runs; without them a run makes each root anew (a few minutes)
# and downloads about 165 MB for each.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exec sudo -E "$0" "$@"

repo="$(cd "$(dirname "$0")/../.." && pwd)"
if [ "$1" != --deb ]; then
  packages="$(cd "$1" && pwd)"
  work="$(realpath -m "${2:-$repo/build/package-test/debian}")"
  debs=("$packages"/quenmar_*.deb)
  [ -f "${debs[0]}" ] || { echo "no quenmar_*.deb in $packages" >&2; exit 2; }
  status=0
  for deb in "${debs[@]}"; do
    release="$(dpkg-deb -f "$deb" Version | sed -n 's/.*~deb\([0-9]*\)$/\1/p')"
    [ -n "$release" ] || { echo "$deb names no Debian release in its version" >&2; exit 2; }
    echo "---- $(basename "$deb") on Debian $release"
    "$0" --deb "$deb" "$work/deb$release" || status=1
  done
  exit $status
fi

deb_path="$(realpath "$2")"
deb="$(basename "$deb_path")"
work="$(realpath -m "$3")"
cache="$(realpath -m "${QUENMAR_TEST_ROOT_CACHE:-/var/cache/quenmar-test-root}")"
declare -A suites=([12]=bookworm [13]=trixie)
release="$(dpkg-deb -f "$deb_path" Version | sed -n 's/.*~deb\([0-9]*\)$/\1/p')"
suite="${suites[$release]:-}"
[ -n "$suite" ] || { echo "no Debian root for $deb (release '$release')" >&2; exit 2; }
target="$work/root"
export DEBIAN_FRONTEND=noninteractive

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# ---- Mounts, undone on every way out ------------------------------------------------------

mounts=()   # mount points inside the root, in the order they were mounted
made=()     # for each, "deepest|top-most" of the directories made for it, or nothing

# mount_in POINT MOUNT-ARGUMENTS...: mounts at POINT inside the root, making the folder (and
# its missing parents) if need be.
mount_in() {
  local point="$target$1" dir top=""
  shift
  dir="$point"
  while [ ! -e "$dir" ]; do
    top="$dir"
    dir="$(dirname "$dir")"
  done
  [ -z "$top" ] || mkdir -p "$point"
  mount "$@" "$point"
  mounts+=("$point")
  made+=("${top:+$point|$top}")
}

# Unmounts, latest first, all but the first $1 mounts (0: all), and removes the folders
# made for them.
unmount_to() {
  local keep="$1" i deepest top
  for ((i = ${#mounts[@]} - 1; i >= keep; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"
    if [ -n "${made[i]}" ]; then
      deepest="${made[i]%|*}"
      top="${made[i]#*|}"
      while rmdir "$deepest" 2>/dev/null && [ "$deepest" != "$top" ]; do
        deepest="$(dirname "$deepest")"
      done
    fi
    unset 'mounts[i]' 'made[i]'
  done
}

# Whether anything is still mounted inside the root.
mounted_inside() {
  grep -q " $target/" /proc/self/mountinfo
}

cleanup() {
  local pid
  # A program of the root still running (a test stopped half-way) would keep its mounts busy.
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2>/dev/null)" = "$target" ] && kill -9 "${pid#/proc/}" 2>/dev/null
  done
  unmount_to 0
  if mounted_inside; then
    echo "ERROR: still mounted inside $target:" >&2
    grep " $target/" /proc/self/mountinfo >&2
  fi
}
trap cleanup EXIT

in_root() {
  chroot "$target" "$@"
}

# Writes the root's packages (with state and version) and its files to $work/$1.*.
snapshot() {
  in_root dpkg-query -W -f '${db:Status-Abbrev} ${binary:Package} ${Version}\n' | LC_ALL=C sort >"$work/$1.packages"
  (cd "$target" && find . -path ./proc -prune -o -print | LC_ALL=C sort) >"$work/$1.files"
}

# Runs apt-get in the root with the kept downloads at hand, unmounted again straight after so
# that no listing sees them.
apt_in_root() {
  local before=${#mounts[@]} status=0
  mkdir -p "$cache/archives/$suite/partial"
  mount_in /var/cache/apt/archives --bind "$cache/archives/$suite"
  # One apt at a time in the kept downloads (a root being made may use them too).
  flock "$cache/archives/$suite.lock" chroot "$target" apt-get -q -y "$@" >>"$work/apt.log" 2>&1 || status=$?
  unmount_to "$before"
  return $status
}

# ---- A copy of the bare root ---------------------------------------------------------------

started=$SECONDS
mkdir -p "$work"
bare="$("$repo/scripts/debian-root" "$suite")"
if mounted_inside; then
  echo "$target has file systems mounted in it from an earlier run: unmount them first" >&2
  exit 1
fi
rm -rf "$target" "$work/play" "$work"/*.packages "$work"/*.files "$work/apt.log"
cp -a --reflink=auto "$bare" "$target"
cp /etc/resolv.conf "$target/etc/resolv.conf"
mount_in /proc -t proc proc
# Level with the archive as it is today, as an installed system keeps itself.
in_root apt-get -q update >"$work/apt.log" 2>&1 || { tail -5 "$work/apt.log"; exit 1; }
apt_in_root dist-upgrade || { tail -5 "$work/apt.log"; exit 1; }
snapshot bare
echo "A bare Debian $release root ready in $((SECONDS - started)) s"

# ---- Installed as a user installs it -------------------------------------------------------

step=$SECONDS
cp "$deb_path" "$target/tmp/$deb"
if ! apt_in_root install "/tmp/$deb"; then
  tail -20 "$work/apt.log"
  exit 1
fi
rm "$target/tmp/$deb"
snapshot installed
LC_ALL=C comm -13 "$work/bare.packages" "$work/installed.packages" | awk '{ sub(/:.*/, "", $2); print $2 }' >"$work/pulled-in.txt"
echo "apt-get install ./$deb took $((SECONDS - step)) s and installed $(wc -l <"$work/pulled-in.txt") packages:"
fmt -w 100 "$work/pulled-in.txt" | sed 's/^/  /'
grep -qx 'ii  quenmar .*' "$work/installed.packages" || fail "quenmar is not installed"

# ---- What a desktop finds ------------------------------------------------------------------

entry="$target/usr/share/applications/org.quenmar.quenmar.desktop"
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" >"$work/desktop-file-validate.log" 2>&1 && [ ! -s "$work/desktop-file-validate.log" ] ||
    fail "desktop-file-validate: $(cat "$work/desktop-file-validate.log")"
  # A user's session finds the command on its PATH (Debian's puts /usr/games there).
  exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
  found="$(chroot --userspec=nobody:nogroup "$target" /bin/sh -lc "command -v '$exec_name'" || true)"
  [ "$found" = "/usr/games/quenmar" ] || fail "a user's shell finds Exec=$exec_name at '$found'"
  # The icon is looked up in the hicolor theme: the sizes its index names, in each of which
  # the package's icon must lie where the theme looks.
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  theme="$target/usr/share/icons/hicolor"
  if [ ! -f "$theme/index.theme" ]; then
    fail "the root has no hicolor theme (no $theme/index.theme) to find Icon=$icon in"
  else
    listed="$(sed -n 's/^Directories=//p' "$theme/index.theme" | tr ',' '\n')"
    shipped="$(dpkg-deb -c "$deb_path" | awk '{ print $6 }' |
      sed -n "s|^\./usr/share/icons/hicolor/\(.*\)/$icon\.png$|\1|p")"
    [ -n "$shipped" ] || fail "the package has no hicolor icon named $icon"
    for dir in $shipped; do
      grep -qxF "$dir" <<<"$listed" || fail "hicolor does not look in $dir, where the $icon icon lies"
      [ -f "$theme/$dir/$icon.png" ] || fail "Icon=$icon is not installed in hicolor/$dir"
    done
  fi
else
  fail "no desktop entry $entry"
fi

# ---- Played in the root, on the host's X server --------------------------------------------

# The harness starts its X server and the program with the session's runtime folder in its
# work folder: the root sees that folder, and the X server's socket, where the host has them.
step=$SECONDS
mkdir -p "$work/play"
before=${#mounts[@]}
mount_in /tmp/.X11-unix --bind /tmp/.X11-unix
mount_in "$work/play" --bind "$work/play"
/usr/bin/python3 "$repo/tests/e2e/run.py" --target qt-x11 --program "chroot $target /usr/games/quenmar" \
  --only game --work-dir "$work/play" || fail "the game in the root did not pass"
unmount_to "$before"
echo "Played in $((SECONDS - step)) s"

# ---- Removed ---------------------------------------------------------------------------------

step=$SECONDS
in_root apt-get -q -y purge quenmar >>"$work/apt.log" 2>&1 || fail "apt-get purge quenmar failed"
in_root apt-get -q -y autoremove --purge >>"$work/apt.log" 2>&1 || fail "apt-get autoremove --purge failed"
snapshot removed
echo "Purged in $((SECONDS - step)) s"
diff "$work/bare.packages" "$work/removed.packages" >"$work/packages.diff" ||
  fail "after the purge the packages differ from the bare root's: $(cat "$work/packages.diff")"
# The files: what Debian's own packages keep by design once purged is let through, and
# nothing else. /run is a memory file system on a booted system, made at install by
# systemd's tmpfiles; so are the folders for services with private state, root's .ssh and
# the systemd folders for crash dumps; the machine id stays, and so do the system users
# (dbus's, systemd's), with the backups of the user files and dpkg's list of overrides;
# debconf keeps the folder it unpacks templates into (with apt-utils, as apt recommends).
LC_ALL=C comm -3 "$work/bare.files" "$work/removed.files" |
  grep -v -E '^	\./(run/.*|etc/machine-id|etc/mtab|etc/(passwd|group|shadow|gshadow)-|var/lib/dpkg/statoverride(-old)?|var/(lib|cache|log)/private|var/lib/systemd/(coredump|pstore)|var/cache/debconf/tmp\.ci|root/\.ssh)$' \
    >"$work/files.diff" || true
[ ! -s "$work/files.diff" ] ||
  fail "after the purge the files differ from the bare root's (a tab: only now): $(cat "$work/files.diff")"

unmount_to 0
if [ $failures -ne 0 ]; then
  echo "$failures checks of the .deb failed (see $work)"
  exit 1
fi
mounted_inside || rm -rf "$target"
echo "The .deb installed, played and purged cleanly in $((SECONDS - started)) s."
