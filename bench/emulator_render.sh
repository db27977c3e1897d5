#!/usr/bin/env bash
# How many times faster than real time the page's MT-32 emulator renders
# (tests/web/emulator_bench.mjs): the worklet processor of mt32emu.js, run
# under Node on one core at the browser's usual 48 kHz, after the example's
# set-up, with a chord on four of its memory timbres and a rhythm pattern
# playing: every partial the device has, busy.
#   bench/emulator_render.sh MT32_CONTROL.ROM MT32_PCM.ROM [SECONDS] [RATE]
# on the user's own ROMs, which the project never ships, with the page in
# build-web-out/ (VELQORA_WEB_PAGE to name another); or
#   bench/emulator_render.sh --stand-in [SECONDS] [RATE]
# without any ROM, on the build's mt32emu_stand_in.js (in build-web/, or
# VELQORA_WEB_BUILD_DIR): the same module and worklet, taking stand-in
# images as the MT-32's ROMs. Builds nothing: scripts/build-web.sh first.
# The test packages it runs with (tests/web/package.json) are installed by
# `npm ci` in tests/web when they are missing, as on a fresh clone.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: bench/emulator_render.sh CONTROL.ROM PCM.ROM [SECONDS] [RATE]
       bench/emulator_render.sh --stand-in [SECONDS] [RATE]"
if [ "${1:-}" = --stand-in ]; then
  shift
  module=${VELQORA_WEB_BUILD_DIR:-$here/build-web}/emulator/mt32emu_stand_in.js
  [ -f "$module" ] || { echo "no $module: run scripts/build-web.sh" >&2; exit 1; }
  set -- --stand-in "$module" "$@"
elif [ $# -ge 2 ]; then
  control=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  pcm=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  shift 2
  set -- "$control" "$pcm" "$@"
else
  echo "$usage" >&2
  exit 2
fi
export VELQORA_WEB_PAGE=${VELQORA_WEB_PAGE:-$here/build-web-out}
cd "$here/tests/web"
if ! node -e "require.resolve('playwright-core')" >/dev/null 2>&1; then
  npm ci --no-audit --no-fund >&2
fi
node emulator_bench.mjs "$@"
