#!/usr/bin/env bash
# Fuzzes the conversion core for a bounded time: fuzz/run.sh BUILD SECONDS.
# BUILD holds velqora_fuzzer and velqora_mkdump; the seeds are the dumps of
# the golden cases and the example, compiled anew. Exits non-zero on any
# finding, leaving the crashing input in BUILD/fuzz-findings/.
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
seeds="$build/fuzz-seeds"
corpus="$build/fuzz-corpus"
findings="$build/fuzz-findings"
rm -rf "$seeds" "$findings"
mkdir -p "$seeds" "$corpus" "$findings"
for script in "$here"/tests/golden/dumps/*.dump "$here"/examples/demo.dump; do
  "$build/velqora_mkdump" "$script" "$seeds/$(basename "$script" .dump).syx"
done
"$build/velqora_fuzzer" -max_total_time="$seconds" -timeout=10 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
  "$corpus" "$seeds"
