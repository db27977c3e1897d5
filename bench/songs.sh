#!/usr/bin/env bash
# Whole-process figures for the songs of a Sierra game: `velqora --songs`
# on an SCI0 folder of 141 sound resources (as many as the largest real
# folder holds), each a filler song of 2 to 5 KB before packing, LZW-packed
# in RESOURCE.001 after patch 1 (LZW too), against `cat` of the folder's
# files, and against `split` writing the same bytes as --songs writes, in
# as many new files: what writing the songs' files costs the system
# whatever writes them. And the peak resident memory of --songs on folders
# of 25, 100 and 400 such songs. Every song is written with the set-up in
# front. The goals: at most 3x cat; memory flat in the number of songs,
# each song more growing it by less than its packed resource's size (what
# holding every song, even packed, would cost). Times are hyperfine
# medians; memory is GNU time's. Builds in Release first. Needs hyperfine,
# GNU time and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-release"
bench_tools="hyperfine time"
. "$here/bench/release_build.sh"

patch=$(sed -n '/^# Patch 1:/,$p' "$here/tests/golden/dumps/game_sci0_lzw.dump")
for count in 25 100 141 400; do
  printf 'game sci0\npatch-method lzw\n%s\nsounds %d method=lzw\n' \
    "$patch" "$count" >"game$count.script"
  "$build/velqora_mkdump" "game$count.script" "GAME$count"
done

# The songs' files as one file, cut by split into as many files again.
"$build/velqora" --songs GAME141 OUT >/dev/null 2>&1
written=$(find OUT -name '*.mid' | wc -l)
cat OUT/*.mid >songs.bin
piece=$((($(wc -c <songs.bin) + written - 1) / written))

clean='rm -rf OUT log.txt'
hyperfine -N --style none --warmup 3 --runs 30 --export-json times.json \
  --prepare "$clean" -n songs "$build/velqora --songs GAME141 OUT" \
  --prepare true -n cat "cat GAME141/RESOURCE.MAP GAME141/RESOURCE.001" \
  --prepare "sh -c 'rm -rf SPLIT && mkdir SPLIT'" \
  -n split "split -b $piece songs.bin SPLIT/part" >/dev/null 2>&1
peak_kib() {
  eval "$clean"
  { /usr/bin/time -f %M "$build/velqora" --songs "$1" OUT 2>&1 >/dev/null; } |
    tail -n 1
}
rss=()
for count in 25 100 400; do rss+=("$(peak_kib "GAME$count")"); done
python3 - times.json "$written" "$(wc -c <songs.bin)" \
  "$(wc -c <GAME141/RESOURCE.001)" "$(wc -c <GAME400/RESOURCE.001)" \
  "${rss[@]}" <<'PY'
import json, sys
path = sys.argv[1]
written, out_bytes, volume, volume400 = map(int, sys.argv[2:6])
rss = [int(kib) for kib in sys.argv[6:]]
median = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
s, c, w = median["songs"], median["cat"], median["split"]
ratio = s / c
ms = lambda t: "%.2f ms" % (t * 1000)
print("| input | velqora --songs | cat | ratio | goal | split, the same files | ratio |")
print("|---|---|---|---|---|---|---|")
print("| SCI0 folder, 141 sounds (%.0f KB volume), %d files (%.0f KB) written | %s | %s | %.2f | <= 3 (%s) | %s | %.2f |" % (
    volume / 1e3, written, out_bytes / 1e3, ms(s), ms(c), ratio,
    "met" if ratio <= 3 else "missed", ms(w), s / w))
print()
# Holding each song, even packed, would grow the peak by its packed size.
per_song = (rss[2] - rss[0]) * 1024 / (400 - 25)
packed = volume400 / 400
print("| sounds | 25 | 100 | 400 | growth a song | goal: below a packed sound (%.0f bytes) |" % packed)
print("|---|---|---|---|---|---|")
print("| peak RSS | %s | %.0f bytes | %s |" % (
    " | ".join("%.1f MiB" % (kib / 1024) for kib in rss), per_song,
    "met" if per_song < packed else "missed"))
PY
