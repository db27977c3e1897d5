#!/usr/bin/env bash
# Whole-process figures for the carriers: a 1 MB format-1 song (two tracks to
# merge) against a raw dump holding the same SysEx bytes, and the example
# Sierra resource against the typical dump. Times are hyperfine medians.
# Builds in Release first. Needs hyperfine and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-release"
bench_tools="hyperfine"
. "$here/bench/release_build.sh"
"$build/velqora_mkdump" --synthetic-song $((1 << 20)) song.mid song.syx
cp "$here/examples/PATCH.001" PATCH.001
cp "$here/examples/demo.syx" demo.syx

clean='rm -f out.INS log.txt'
printf '| input | velqora | same set-up as .syx | ratio |\n|---|---|---|---|\n'
for pair in "song.mid song.syx" "PATCH.001 demo.syx"; do
  set -- $pair
  hyperfine -N --style none --warmup 5 --runs 200 --export-json times.json \
    --prepare "$clean" -n carrier "$build/velqora $1 out" \
    --prepare "$clean" -n raw "$build/velqora $2 out" >/dev/null
  python3 - "$1" "$2" times.json <<'PY'
import json, sys
carrier, raw, path = sys.argv[1:]
median = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
c, r = median["carrier"], median["raw"]
print("| %s | %.2f ms | %.2f ms (%s) | %.2f |" % (carrier, c * 1000, r * 1000, raw, c / r))
PY
done
