#!/usr/bin/env bash
# Fuzzes the core for a bounded time: fuzz/run.sh BUILD SECONDS runs every
# fuzz target in BUILD for SECONDS each. BUILD holds the velqora_*fuzzer
# programs and velqora_mkdump. Seeds: the dumps of the golden cases and the
# example for the reading and the container readers; the example game folders for the map and folder
# targets (the map alone, and the map and its first volume as one input,
# the map's length first); the other targets start from nothing. Exits
# non-zero on any finding, leaving the crashing input in BUILD/fuzz-findings/.
#
# Every target tries at least a thousand inputs a second in CI's build (the
# sanitizers, on two cores, one target at a time): the rates measured for
# each are in docs/performance.md#fuzzing. A fuzz build reads dumps in
# blocks of 256 bytes, and the targets' checks of what they write are built
# without coverage or sanitizers (see CMakeLists.txt).
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
seeds="$build/fuzz-seeds"
findings="$build/fuzz-findings"
rm -rf "$seeds" "$findings"
mkdir -p "$seeds/reading" "$seeds/map" "$seeds/folder" "$findings"
for script in "$here"/tests/golden/dumps/*.dump "$here"/examples/demo.dump; do
  name=$(basename "$script" .dump)
  # A folder of files (a folder script) is no seed of any target.
  if head -n 20 "$script" | grep -qx 'folder'; then
    continue
  fi
  if head -n 20 "$script" | grep -q '^game '; then
    "$build/velqora_mkdump" "$script" "$seeds/$name" >/dev/null
    map=$(find "$seeds/$name" -maxdepth 1 \( -iname 'RESOURCE.MAP' -o -iname 'RESMAP.*' \) | head -n 1)
    volume=$(find "$seeds/$name" -maxdepth 1 \( -iname 'RESOURCE.0*' -o -iname 'RESSCI.*' \) | sort | tail -n 1)
    if [ -n "$map" ] && [ -n "$volume" ]; then
      { printf '\xff'; cat "$map"; } >"$seeds/map/$name"
      python3 - "$map" "$volume" "$seeds/folder/$name" <<'PY'
import sys
m = open(sys.argv[1], "rb").read()
v = open(sys.argv[2], "rb").read()
open(sys.argv[3], "wb").write(len(m).to_bytes(2, "little") + m + v[:60000])
PY
    fi
    rm -rf "${seeds:?}/$name"
  else
    "$build/velqora_mkdump" "$script" "$seeds/reading/$name.syx"
  fi
done
# The sanitizer's filling of each new allocation is no check of ours, and
# the files the writers target writes are tens of kilobytes an input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-max_malloc_fill_size=0}
status=0
for target in "$build"/velqora_*fuzzer; do
  name=$(basename "$target")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  case $name in
    velqora_fuzzer | velqora_streaming_fuzzer) seed="$seeds/reading" ;;
    velqora_standard_midi_file_fuzzer | velqora_riff_midi_fuzzer | \
      velqora_xmidi_fuzzer | velqora_cakewalk_work_file_fuzzer)
      seed="$seeds/reading" ;;
    velqora_map_fuzzer) seed="$seeds/map" ;;
    velqora_game_folder_fuzzer) seed="$seeds/folder" ;;
    *) seed="" ;;
  esac
  echo "== $name"
  "$target" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" \
    "$corpus" $seed || status=1
done
exit $status
