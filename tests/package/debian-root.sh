#!/usr/bin/env bash
# Makes a bare Debian 12 root, as `debootstrap --variant=minbase` leaves it, brought up to date
# from the archive this machine's apt uses and with this machine's apt settings, and prints
# its path. It is kept in CACHE_DIR and made again only when the recipe or the machine's apt
# sources change; a run that fails half-way leaves the cache as it was.
#
# Usage: tests/package/debian-root.sh CACHE_DIR    (as root: debootstrap and chroot need it)
set -euo pipefail

cache="$(realpath -m "$1")"
suite=bookworm
# Bump when the steps below change, so that a kept root is made again.
recipe=1
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && sources+=("$file")
done
stamp="recipe $recipe, $suite, sources $(cat "${sources[@]}" | sha256sum | cut -c1-16)"

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ -d "$cache/root" ] && [ "$(cat "$cache/stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "$cache/root"
  exit 0
fi

new="$cache/root.new"
proc_mounted=""
cleanup() {
  [ -z "$proc_mounted" ] || umount "$new/proc" || umount -l "$new/proc" || true
}
trap cleanup EXIT
# A root left half-made by an earlier run holds nothing mounted (each run unmounts on its way
# out), so it can go.
if grep -q " $new/" /proc/self/mountinfo; then
  echo "$new still has file systems mounted in it; not touching it" >&2
  exit 1
fi
rm -rf "$new"

# The archive that holds the suite, as this machine's apt names it.
mirror="$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Created-By: Packages' |
  awk -v suite="$suite" '$1 == suite && !found { print $2; found = 1 }')"
[ -n "$mirror" ] || { echo "no apt source of this machine serves $suite" >&2; exit 1; }
echo "Making a bare Debian root from $mirror (a few minutes)" >&2
debootstrap --variant=minbase "$suite" "$new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
  { tail -20 "$cache/debootstrap.log" >&2; exit 1; }

# This machine's apt sources and settings in place of debootstrap's one line: the same
# archives (updates and security too, as an installed system has them), the same options.
rm -f "$new/etc/apt/sources.list"
for file in "${sources[@]}"; do
  cp "$file" "$new$file"
done
for file in /etc/apt/apt.conf.d/* /etc/apt/preferences.d/*; do
  [ -f "$file" ] && [ ! -e "$new$file" ] && cp "$file" "$new$file"
done
# Nothing installed into the root may start a service on this machine.
printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
chmod 755 "$new/usr/sbin/policy-rc.d"

cp /etc/resolv.conf "$new/etc/resolv.conf"
mount -t proc proc "$new/proc"
proc_mounted=1
DEBIAN_FRONTEND=noninteractive chroot "$new" sh -c \
  'apt-get update -q && apt-get dist-upgrade -y -q && apt-get clean' >"$cache/upgrade.log" 2>&1 ||
  { tail -20 "$cache/upgrade.log" >&2; exit 1; }
umount "$new/proc"
proc_mounted=""

if grep -q " $cache/root/" /proc/self/mountinfo; then
  echo "$cache/root has file systems mounted in it; not replacing it" >&2
  exit 1
fi
rm -rf "$cache/root"
mv "$new" "$cache/root"
echo "$stamp" >"$cache/stamp"
echo "$cache/root"
