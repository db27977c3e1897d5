#!/usr/bin/env bash
# Whole-process figures: velqora against two floors on the typical dump and
# on synthetic dumps of 64 and 256 MiB:
#   cat          process start plus a streaming read of the file;
#   min_loader   the floor of any design that holds the whole dump in memory
#                (bench/min_loader.cpp: read into one buffer, one memchr pass,
#                two small files written), and the same with the file mapped.
# Times are hyperfine medians; peak resident memory is /usr/bin/time's.
# Builds in Release first. Needs hyperfine, GNU time and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-release"

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update && apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELQORA_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/examples/demo.syx" typical.syx
"$build/velqora_mkdump" --synthetic $((64 << 20)) 64MiB.syx
"$build/velqora_mkdump" --synthetic $((256 << 20)) 256MiB.syx

clean='rm -f out.INS log.txt'
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

printf '| dump | velqora | cat | min_loader | min_loader, mapped | velqora / cat | velqora / min_loader | peak RSS velqora | peak RSS min_loader | peak RSS cat |\n'
printf '|---|---|---|---|---|---|---|---|---|---|\n'
for dump in typical 64MiB 256MiB; do
  file="$dump.syx"
  runs=20
  [ "$dump" = typical ] && runs=300
  [ "$dump" = 256MiB ] && runs=10
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$dump.json" \
    --prepare "$clean" -n velqora "$build/velqora $file out" \
    --prepare "$clean" -n cat "cat $file" \
    --prepare "$clean" -n loader "$build/velqora_min_loader $file out.INS" \
    --prepare "$clean" -n mapped "$build/velqora_min_loader $file out.INS --mmap" \
    >/dev/null
  eval "$clean"
  rss_velqora=$(peak_kib "$build/velqora" "$file" out); eval "$clean"
  rss_loader=$(peak_kib "$build/velqora_min_loader" "$file" out.INS); eval "$clean"
  rss_cat=$(peak_kib cat "$file")
  python3 - "$dump" "$dump.json" "$rss_velqora" "$rss_loader" "$rss_cat" <<'PY'
import json, sys
name, path, rss_v, rss_l, rss_c = sys.argv[1:]
median = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
def ms(s):
    return "%.2f ms" % (s * 1000)
def mib(kib):
    return "%.1f MiB" % (int(kib) / 1024)
v, c, l, m = median["velqora"], median["cat"], median["loader"], median["mapped"]
print("| %s | %s | %s | %s | %s | %.2f | %.2f | %s | %s | %s |" % (
    name, ms(v), ms(c), ms(l), ms(m), v / c, v / l, mib(rss_v), mib(rss_l), mib(rss_c)))
PY
done
