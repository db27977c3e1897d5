#!/usr/bin/env bash
# Whole-process figures for a folder that is no Sierra game: 1,000 files
# (a loose INTRO.XMI with the set-up, 900 other files of 4 to 64 KiB in the
# folder and two sub-folders, and a 10 MB PAK archive of 96 members) against
# INTRO.XMI read as a file, and the folder's peak resident memory. The
# survey reads the head of each file, the archive's index and its members'
# heads, and the one file that carries the set-up. The goals: at most 2x
# the file's time plus 1 ms per 100 files, and memory within the carriers'
# bounds (at most 8 MiB here). Times are hyperfine medians; memory is GNU
# time's. Builds in Release first. Needs hyperfine, GNU time and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-release"
bench_tools="hyperfine time"
. "$here/bench/release_build.sh"

mkdir -p GAME/DATA/MORE
"$build/velqora_mkdump" "$here/tests/golden/dumps/xmi_miles_setup.dump" \
  GAME/INTRO.XMI
cp GAME/INTRO.XMI INTRO.XMI
for i in $(seq 1 903); do
  case $((i % 3)) in
    0) where=GAME ;;
    1) where=GAME/DATA ;;
    2) where=GAME/DATA/MORE ;;
  esac
  head -c $(((i % 16 + 1) * 4096)) /dev/urandom >"$where/FILE$i.DAT"
done
{
  printf 'folder\nfile AUDIO.PAK\npak\n'
  for i in $(seq 1 96); do
    printf 'member SOUND%d.VOC\nraw 01*%d\n' "$i" 100000
  done
} >pak.script
"$build/velqora_mkdump" pak.script PAK
mv PAK/AUDIO.PAK GAME/
files=$(find GAME -type f | wc -l)

clean='rm -f out.INS log.txt'
hyperfine -N --style none --warmup 3 --runs 30 --export-json times.json \
  --prepare "$clean" -n folder "$build/velqora GAME out" \
  --prepare "$clean" -n file "$build/velqora INTRO.XMI out" >/dev/null
eval "$clean"
rss=$({ /usr/bin/time -f %M "$build/velqora" GAME out 2>&1 >/dev/null; } |
  tail -n 1)
python3 - times.json "$rss" "$files" <<'PY'
import json, sys
path, rss, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
median = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
f, p = median["folder"], median["file"]
goal = 2 * p + files / 100 * 0.001
print("| input | velqora | INTRO.XMI as a file | goal: 2x file + 1 ms / 100 files | peak RSS | goal |")
print("|---|---|---|---|---|---|")
print("| folder of %d files, a PAK archive among them | %.2f ms | %.2f ms | <= %.2f ms (%s) | %.1f MiB | <= 8 MiB (%s) |" % (
    files, f * 1000, p * 1000, goal * 1000, "met" if f <= goal else "missed",
    rss / 1024, "met" if rss <= 8 * 1024 else "missed"))
PY
