#!/usr/bin/env bash
# The web page's time to read a game's folder against the one file that
# holds its set-up, in headless Chromium (tests/web/page_folder_bench.mjs):
# a folder shaped like The Legend of Kyrandia's (231 files, 13 PAK archives,
# the set-up in one XMIDI member) against that XMIDI file, and a Sierra SCI0
# folder (40 files, 2.4 MB, the patch LZW-packed in its volume) against its
# patch file, each chosen and dropped, the page served over HTTP and opened
# from file://. Each figure is the median of fresh pages (5 unless RUNS is
# given), timed in the page from the change event (or the drop) to the 128
# rows. The goal: each folder at most 2x its file. Uses the page in
# build-web-out/ and the native build in build/ (VELQORA_WEB_PAGE and
# VELQORA_BINARY to name others); builds neither.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export VELQORA_WEB_PAGE=${VELQORA_WEB_PAGE:-$here/build-web-out}
export VELQORA_BINARY=${VELQORA_BINARY:-$here/build/velqora}
cd "$here/tests/web"
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund >/dev/null
node page_folder_bench.mjs "${1:-5}"
