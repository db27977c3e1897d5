#!/usr/bin/env bash
# scripts/build-web.sh OUTDIR: builds the web page into OUTDIR: index.html,
# page.js and velqora.js (the conversion core as WebAssembly, embedded), and
# beside them mt32emu.js, the MT-32 emulator (Munt's mt32emu as WebAssembly
# with its AudioWorklet processor, src/web/emulator/), which the page loads
# only when the user asks for it. The page works from any static server and
# from file://. Installs what is missing first (scripts/install-deps.sh
# --web). The build folder is build-web/ at the top of the clone
# (VELQORA_WEB_BUILD_DIR to change it), the emulator's its emulator/ folder.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: scripts/build-web.sh OUTDIR" >&2
  exit 2
fi
out=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELQORA_WEB_BUILD_DIR:-$root/build-web}

bash "$root/scripts/install-deps.sh" --web

# Debian's Emscripten runs its JavaScript tools with the machine's node, which
# finds their modules (acorn and others) only in /usr/share/nodejs.
if ! node -e "require('acorn')" >/dev/null 2>&1; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi

emcmake cmake -S "$root/src/web" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$build"

emulator_build=$build/emulator
emcmake cmake -S "$root/src/web/emulator" -B "$emulator_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$emulator_build"

mkdir -p "$out"
files=(index.html page.js velqora.js)
for f in "${files[@]}"; do cp "$build/$f" "$out/$f"; done
cp "$emulator_build/mt32emu.js" "$out/mt32emu.js"

# The page is small enough to load at once on a slow line.
limit=300000
size=$(cd "$out" && cat "${files[@]}" | wc -c)
echo "web page: $out (${files[*]}): $size bytes"
if [ "$size" -gt "$limit" ]; then
  echo "error: the page's files add up to $size bytes, over $limit" >&2
  exit 1
fi

# The emulator comes on demand, in a file of its own, with its own limit:
# about a quarter above its size when the limit was set (135963 bytes).
emulator_limit=170000
emulator_size=$(wc -c <"$out/mt32emu.js")
echo "emulator: $out/mt32emu.js: $emulator_size bytes"
if [ "$emulator_size" -gt "$emulator_limit" ]; then
  echo "error: mt32emu.js is $emulator_size bytes, over $emulator_limit" >&2
  exit 1
fi
