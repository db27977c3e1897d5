#!/usr/bin/env bash
# How many times faster than real time the page's MT-32 emulator renders
# (tests/web/emulator_bench.mjs): the worklet processor of mt32emu.js, run
# under Node on one core at the browser's usual 48 kHz, after the example's
# set-up, with a chord on four parts and a rhythm pattern playing. Needs the
# user's own ROMs, which the project never ships:
#   bench/emulator_render.sh MT32_CONTROL.ROM MT32_PCM.ROM [SECONDS] [RATE]
# Uses the page in build-web-out/ (VELQORA_WEB_PAGE to name another);
# builds nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: bench/emulator_render.sh CONTROL.ROM PCM.ROM [SECONDS] [RATE]" >&2
  exit 2
fi
control=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
pcm=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
export VELQORA_WEB_PAGE=${VELQORA_WEB_PAGE:-$here/build-web-out}
cd "$here/tests/web"
node emulator_bench.mjs "$control" "$pcm" "${3:-60}" "${4:-48000}"
