#!/usr/bin/env bash
# Whole-process figures for a Sierra game folder: an SCI1 folder with 10 MB
# of volumes (patch 1 LZW1-packed in RESOURCE.001, the rest of both volumes
# other resources' bytes) against the same patch as a file (PATCH.001), and
# the folder's peak resident memory. The reader takes the map and patch 1's
# header and data alone, whatever the volumes hold. The goals: at most 2x
# the patch file's time, at most 8 MiB of memory. Times are hyperfine
# medians; memory is GNU time's. Builds in Release first. Needs hyperfine,
# GNU time and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-release"
bench_tools="hyperfine time"
. "$here/bench/release_build.sh"

content=$(sed -n '/^# Patch 1:/,$p' "$here/tests/golden/dumps/game_sci0_lzw.dump")
printf 'game sci1-late\npatch-method lzw1\npatch-volume 1\n%s\n' "$content" \
  >game.script
"$build/velqora_mkdump" game.script GAME
# The other resources' bytes: the volumes grow to 10 MB in all, past what the
# map names, as a game's other pictures, views and sounds would fill them.
head -c $((5 << 20)) /dev/urandom >>GAME/RESOURCE.000
head -c $((5 << 20)) /dev/urandom >>GAME/RESOURCE.001
printf '%s\n' "$content" | sed 's/^sierra no-header$/sierra header/' >patch.script
"$build/velqora_mkdump" patch.script PATCH.001

clean='rm -f out.INS log.txt'
hyperfine -N --style none --warmup 5 --runs 200 --export-json times.json \
  --prepare "$clean" -n folder "$build/velqora GAME out" \
  --prepare "$clean" -n file "$build/velqora PATCH.001 out" >/dev/null
eval "$clean"
rss=$({ /usr/bin/time -f %M "$build/velqora" GAME out 2>&1 >/dev/null; } |
  tail -n 1)
volumes=$(cat GAME/RESOURCE.0* | wc -c)
python3 - times.json "$rss" "$volumes" <<'PY'
import json, sys
path, rss, volumes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
median = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
f, p = median["folder"], median["file"]
ratio = f / p
print("| input | velqora | patch as a file | ratio | goal | peak RSS | goal |")
print("|---|---|---|---|---|---|---|")
print("| game folder, %.1f MB of volumes | %.2f ms | %.2f ms | %.2f | <= 2 (%s) | %.1f MiB | <= 8 MiB (%s) |" % (
    volumes / 1e6, f * 1000, p * 1000, ratio, "met" if ratio <= 2 else "missed",
    rss / 1024, "met" if rss <= 8 * 1024 else "missed"))
PY
