#!/usr/bin/env bash
# Whole-process figures: velqora against cat, which starts a process and
# streams the same file, on
#   typical   the bundled example dump (17 KB);
#   256MiB    a synthetic dump of back-to-back messages with noise between,
#             to a names file and to each set-up file (.syx, .mid);
#   8GiB      an MT-32 header, then zeros: one message of 8 GiB (a sparse
#             file, so it needs no disk);
# and the refusal of a 4 GiB file that is no dump (zeros, sparse) against
# that of a 1 KiB one. Times are hyperfine medians; peak resident memory is
# GNU time's. The goals: peak memory at most 8 MiB at 256 MiB and at 8 GiB;
# 256 MiB and 8 GiB in at most 2x cat; the typical dump in at most 1.5x cat;
# the 4 GiB refusal in at most 3x the 1 KiB one.
# Builds in Release first. Needs hyperfine, GNU time and python3, and some
# 13 GiB of free memory for the page cache of the sparse files.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-release"
bench_tools="hyperfine time"
. "$here/bench/release_build.sh"
cp "$here/examples/demo.syx" typical.syx
"$build/velqora_mkdump" --synthetic $((256 << 20)) 256MiB.syx
printf '\xF0\x41\x10\x16\x12' >8GiB.syx
truncate -s 8G 8GiB.syx
truncate -s 4G 4GiB.bin
head -c 1024 /dev/zero >1KiB.bin

clean='rm -f out.INS out.syx out.mid log.txt'
# A refusal exits with 1: its figure counts all the same.
peak_kib() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
medians() {
  python3 - "$1" <<'PY'
import json, sys
print(" ".join("%.6f" % r["median"] for r in json.load(open(sys.argv[1]))["results"]))
PY
}

printf '| input | velqora | cat | velqora / cat | goal | peak RSS velqora | peak RSS cat |\n'
printf '|---|---|---|---|---|---|---|\n'
# The set-up files of the 256 MiB dump cost what its names file does.
for run in "typical out" "256MiB out" "256MiB out.syx" "256MiB out.mid" \
  "8GiB out"; do
  read -r dump output <<<"$run"
  file="$dump.syx"
  name=$dump
  [ "$output" != out ] && name="$dump to ${output#out}"
  runs=10 warmup=3 goal=2
  [ "$dump" = typical ] && runs=300 && goal=1.5
  [ "$dump" = 8GiB ] && runs=5 && warmup=2
  hyperfine -N --style none --warmup "$warmup" --runs "$runs" \
    --export-json "$dump.json" \
    --prepare "$clean" -n velqora "$build/velqora $file $output" \
    --prepare "$clean" -n cat "cat $file" >/dev/null 2>&1
  eval "$clean"
  rss_velqora=$(peak_kib "$build/velqora" "$file" "$output")
  eval "$clean"
  rss_cat=$(peak_kib cat "$file")
  read -r v c <<<"$(medians "$dump.json")"
  python3 - "$name" "$v" "$c" "$goal" "$rss_velqora" "$rss_cat" <<'PY'
import sys
name, v, c, goal, rv, rc = sys.argv[1:]
v, c = float(v), float(c)
ratio = v / c
mib = lambda kib: "%.1f MiB" % (int(kib) / 1024)
ms = lambda s: "%.2f ms" % (s * 1000)
print("| %s | %s | %s | %.2f | <= %s (%s) | %s | %s |" % (
    name, ms(v), ms(c), ratio, goal, "met" if ratio <= float(goal) else "missed",
    mib(rv), mib(rc)))
PY
done

# Refusals: the header is tested on the first bytes, before any more is read.
hyperfine -N -i --style none --warmup 3 --runs 100 --export-json refuse.json \
  --prepare "$clean" -n 4GiB "$build/velqora 4GiB.bin out" \
  --prepare "$clean" -n 1KiB "$build/velqora 1KiB.bin out" >/dev/null 2>&1 ||
  true
eval "$clean"
rss_refuse=$(peak_kib "$build/velqora" 4GiB.bin out)
read -r big small <<<"$(medians refuse.json)"
python3 - "$big" "$small" "$rss_refuse" <<'PY'
import sys
big, small, rss = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
ratio = big / small
print()
print("| refusal of a file that is no dump | 4 GiB | 1 KiB | 4 GiB / 1 KiB | goal | peak RSS, 4 GiB |")
print("|---|---|---|---|---|---|")
print("| velqora | %.2f ms | %.2f ms | %.2f | <= 3 (%s) | %.1f MiB |" % (
    big * 1000, small * 1000, ratio, "met" if ratio <= 3 else "missed", rss / 1024))
PY
