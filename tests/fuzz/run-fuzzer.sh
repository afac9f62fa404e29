#!/usr/bin/env bash
# Fuzzes the game for a while over the seeds and the corpus kept in the build tree, and
# fails on any finding. Usage: tests/fuzz/run-fuzzer.sh <fuzz build dir> <seconds>
set -uo pipefail
build="$1"
seconds="$2"
seeds="$(dirname "$0")/seeds"
corpus="$build/corpus"
findings="$build/findings"
log="$build/fuzz.log"
mkdir -p "$corpus" "$findings"

# New inputs go to the first directory, so the committed seeds stay as they are. A crash,
# a broken rule (abort), a run over ten seconds or a leak is saved under findings/.
"$build/bin/quenmar_play_fuzzer" "$corpus" "$seeds" \
  -max_total_time="$seconds" -max_len=512 -timeout=10 \
  -error_exitcode=77 -timeout_exitcode=78 \
  -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
status=$?

grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|^Done ' "$log"
echo "corpus: $(find "$corpus" -type f | wc -l) inputs in $corpus; full log in $log"
case $status in
  0) exit 0 ;;
  77) echo "FINDING: the fuzzer stopped on a crash or a broken rule:" ;;
  78) echo "FINDING: one input ran for more than ten seconds:" ;;
  255) echo "FINDING: the process ended with status 255, the scripted toolkit's fatal error box:" ;;
  *) echo "FINDING: the fuzzer ended with status $status:" ;;
esac
grep -E 'quenmar fuzz:|fatal error box:|ERROR: |SUMMARY: |Test unit written' "$log" | head -20
ls -1 "$findings"
echo "Replay one, listing its events: QUENMAR_FUZZ_TRACE=1 $build/bin/quenmar_play_fuzzer <file>"
exit 1
