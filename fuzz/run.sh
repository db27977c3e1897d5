#!/usr/bin/env bash
# Fuzzes the core for a bounded time: fuzz/run.sh BUILD SECONDS runs every
# fuzz target in BUILD for SECONDS each. BUILD holds the velqora_*fuzzer
# programs and velqora_mkdump. Seeds: the dumps of the golden cases and the
# example for the reading, the container readers and the readers of XMIDI
# and MIDI files' songs; the example game folders for the map and folder
# targets (the map alone, and the map and its first volume as one input,
# the map's length first); the dump builder's filler songs of each layout
# of a Sierra sound resource (each resource's data) for the sound reader;
# the other targets start from nothing. Exits non-zero on any finding,
# leaving the crashing input in BUILD/fuzz-findings/.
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
mkdir -p "$seeds/reading" "$seeds/map" "$seeds/folder" "$seeds/sound" \
  "$findings"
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
# Sound resources: a game of three stored filler songs for each layout, the
# data of each (past its volume header, SCI0's eight bytes) a seed.
patch=$(sed -n '/^# Patch 1:/,$p' "$here/tests/golden/dumps/game_sci0_lzw.dump")
for layout in sci0 sci0-early tracks; do
  printf 'game sci0\npatch-method stored\n%s\nsounds 3 layout=%s method=stored\n' \
    "$patch" "$layout" >"$seeds/sounds.script"
  "$build/velqora_mkdump" "$seeds/sounds.script" "$seeds/sounds" >/dev/null
  python3 - "$seeds/sounds" "$seeds/sound/$layout" <<'PY'
import sys
folder, stem = sys.argv[1], sys.argv[2]
m = open(folder + "/RESOURCE.MAP", "rb").read()
for at in range(0, len(m) - 5, 6):
    number, place = int.from_bytes(m[at:at + 2], "little"), int.from_bytes(m[at + 2:at + 6], "little")
    if number == 0xFFFF or number >> 11 != 4:
        continue
    v = open("%s/RESOURCE.%03d" % (folder, place >> 26), "rb").read()
    offset = place & 0x3FFFFFF
    packed = int.from_bytes(v[offset + 2:offset + 4], "little") - 4
    open("%s-%d" % (stem, number & 0x7FF), "wb").write(v[offset + 8:offset + 8 + packed])
PY
  rm -rf "${seeds:?}/sounds" "$seeds/sounds.script"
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
      velqora_xmidi_fuzzer | velqora_cakewalk_work_file_fuzzer | \
      velqora_xmidi_songs_fuzzer | velqora_smf_song_fuzzer)
      seed="$seeds/reading" ;;
    velqora_sci_sound_fuzzer) seed="$seeds/sound" ;;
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
