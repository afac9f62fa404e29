#!/usr/bin/env bash
# Writes the committed seed inputs of quenmar_play_fuzzer (the layout is in play_input.h).
# Run it again after changing that layout: tests/fuzz/make-seeds.sh
set -euo pipefail
out="$(dirname "$0")/seeds"
mkdir -p "$out"

byte() { for b in "$@"; do printf "\\x$(printf %02x $((b & 255)))"; done; }
le16() { byte $(($1)) $(($1 >> 8)); }
le32() { byte $(($1)) $(($1 >> 8)) $(($1 >> 16)) $(($1 >> 24)); }
header() { le32 "$1"; byte "$2"; }  # seed, number of draw bytes at the end
start() { byte 6; }
about() { byte 1; }
pressIn() { byte 2 $(($1 - 1)) "$2" "$3"; }         # cell, dx, dy
pressCanvas() { byte 3; le16 "$1"; le16 "$2"; }     # x, y on the canvas
pressRaw() { byte 4; le16 "$1"; le16 "$2"; le32 "$3"; }  # int16 x, y, int32 keys
blockCat() { byte 5 "$1"; }                         # slot 0-5 beside the cat, 6 its next step
pressCentre() { byte 0 $(($1 - 1)); }               # cell
menu() { byte 7; le32 "$1"; }
obstacles() { for cell in "$@"; do byte $((cell - 1)); done; }

# A game from the seeded generator, played by hemming the cat in until it ends.
{ header 1 0; start; for _ in $(seq 12); do blockCat 6; blockCat 0; done; } >"$out/hem-in"

# All six cells beside the cat taken: the first fence traps it, with a count of 1. Then
# presses and a new game while Over, About, and a new game in the middle of a game.
{ header 2 9; start; pressCentre 100; pressCentre 99; about; start; pressCentre 1; pressIn 5 20 20
  pressIn 5 0 0; start; pressCentre 30
  obstacles 50 51 60 62 72 73 1 2 3; } >"$out/trapped-at-once"

# The cat and one free cell shut in away from the border: trapped in a pocket.
{ header 3 9; start; pressCentre 110; blockCat 6; obstacles 50 51 60 72 73 52 63 74 1; } >"$out/pocket"

# Presses nowhere near the board, before and during a game, and unknown menu commands.
{ header 4 0; pressRaw -32768 -32768 0; pressCanvas 284 220; start; pressRaw 32767 32767 -1
  pressRaw -1 -1 7; pressRaw 544 440 -2147483648; pressRaw 543 439 2147483647; pressRaw 0 0 1
  menu 0; menu -1; menu 3; menu 2147483647; pressCanvas 24 20; pressCanvas 4 4; } >"$out/off-board"

# Obstacle draws that repeat and hit the cat's cell, then the seeded generator takes over.
{ header 5 6; start; for cell in 2 13 24 35 46 57 68; do pressCentre "$cell"; done
  obstacles 61 61 7 7 121 1; } >"$out/repeated-draws"
