#!/usr/bin/env bash
# Whole-process figures for the carriers: a 1 MB set-up in every container
# (a format-1 song with two tracks to merge, the song in a RIFF MIDI file, an
# XMIDI song, a Cakewalk work file of SysEx banks, a capture never stopped)
# against a raw dump holding the same SysEx bytes in the same order, and the
# example Sierra resource against the typical dump. Times are hyperfine
# medians of many runs; the peak resident memory is GNU time's. Builds in
# Release first. Needs hyperfine, GNU time and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-release"
bench_tools="hyperfine time"
. "$here/bench/release_build.sh"
"$build/velqora_mkdump" --synthetic-containers $((1 << 20)) setup
cp "$here/examples/PATCH.001" PATCH.001
cp "$here/examples/demo.syx" demo.syx

clean='rm -f out.INS log.txt'
peak_kib() {
  $clean
  /usr/bin/time -f %M "$build/velqora" "$1" out 2>&1 >/dev/null | tail -n 1
}
printf '| input | velqora | same set-up as .syx | ratio | peak RSS |\n'
printf '|---|---|---|---|---|\n'
for pair in "setup/song.mid setup/setup.syx" "setup/song.rmi setup/setup.syx" \
  "setup/song.xmi setup/setup.syx" "setup/song.wrk setup/setup.syx" \
  "setup/capture.mid setup/setup.syx" "PATCH.001 demo.syx"; do
  set -- $pair
  hyperfine -N --style none --warmup 5 --runs 200 --export-json times.json \
    --prepare "$clean" -n carrier "$build/velqora $1 out" \
    --prepare "$clean" -n raw "$build/velqora $2 out" >/dev/null 2>&1
  python3 - "$1" "$2" times.json "$(peak_kib "$1")" <<'PY'
import json, sys
carrier, raw, path, peak = sys.argv[1:]
median = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
c, r = median["carrier"], median["raw"]
print("| %s | %.2f ms | %.2f ms (%s) | %.2f | %.1f MiB |"
      % (carrier, c * 1000, r * 1000, raw, c / r, int(peak) / 1024))
PY
done
