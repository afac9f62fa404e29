# Sourced at the top of every script that starts Wine: runs the script again, once, with the
# kernel's address-space randomisation off for it and everything it starts.
#
# Debian's Wine has no preloader to keep low addresses free before Wine's loader runs. The
# loader (wine64) is linked at 0x7d000000, and the kernel puts its C heap at a random place
# up to 1 GiB above it. Wine must then map its shared user data at 0x7ffe0000; about once
# in 1,600 starts the heap's first half megabyte covers that address and Wine ends before
# the program is loaded: "wine: failed to map the shared user data: c0000018". Without
# randomisation the heap starts right after the loader, 48 MiB short of it. Windows
# programs are placed by Wine itself, so this changes nothing of where their code lives.
#
# The personality is inherited by every process started from here, the Wine server and its
# services included; checking it (not a variable) keeps a script from running itself twice.
# Where a sandbox forbids it, Wine runs as before, and says so.
if (( (16#$(cat /proc/self/personality) & 16#0040000) == 0 )); then
  if setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
    exec setarch "$(uname -m)" --addr-no-randomize "$0" "$@"
  fi
  echo "$(basename "$0"): address randomisation cannot be turned off here; Wine may now and then fail to start" >&2
fi
