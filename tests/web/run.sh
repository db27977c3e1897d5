#!/usr/bin/env bash
# tests/web/run.sh [ENGINE...]: the page's tests (every *.test.mjs here) in
# each engine named, chromium, firefox and webkit by default, one after the
# other; then a line per engine with its browser's version and its count of
# tests passed, failed and left out, and what its driver cannot do (the
# tests that leave a part out for it say so). Fails if any engine has a
# failure, or passes no test.
#
# Firefox may make an AudioContext only with a sound server: a PulseAudio
# null sink is started where none runs (as root it warns, and works).
# WebKit's browser needs a display: it runs under xvfb-run. The environment
# of support.mjs (VELQORA_WEB_PAGE, VELQORA_BINARY, ...) passes through.
set -uo pipefail
cd "$(dirname "$0")"
engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(chromium firefox webkit)

version() {
  case $1 in
    chromium) "${VELQORA_CHROMIUM:-/usr/bin/chromium}" --version 2>/dev/null | sed 's/ built on.*//' ;;
    firefox) "${VELQORA_FIREFOX:-/usr/lib/firefox-esr/firefox-esr}" --version 2>/dev/null | head -1 ;;
    webkit) echo "WebKitGTK $(dpkg-query -W -f '${Version}' libwebkit2gtk-4.1-0 2>/dev/null)" ;;
  esac
}

# The sound server, for the pages' audio: a null sink is enough.
if ! pactl info >/dev/null 2>&1 && command -v pulseaudio >/dev/null; then
  pulseaudio -D --exit-idle-time=-1 -n -L module-null-sink \
    -L module-native-protocol-unix 2>/dev/null
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi

summary=()
status=0
for engine in "${engines[@]}"; do
  wrap=()
  [ "$engine" = webkit ] && wrap=(xvfb-run -a -s "-screen 0 1280x1024x24")
  log=$(mktemp)
  echo "== the page's tests in $engine"
  VELQORA_WEB_ENGINE=$engine "${wrap[@]}" node --test --test-reporter=tap 2>&1 | tee "$log"
  result=${PIPESTATUS[0]}
  count() { grep -E "^# $1 " "$log" | tail -1 | awk '{print $3}'; }
  pass=$(count pass) fail=$(count fail) skipped=$(count skipped) cancelled=$(count cancelled)
  rm -f "$log"
  if [ "$result" -ne 0 ] || [ "${pass:-0}" -eq 0 ]; then status=1; fi
  summary+=("$engine ($(version "$engine")): ${pass:-0} tests passed, ${fail:-?} failed, ${cancelled:-0} cancelled, ${skipped:-0} left out")
  # What the engine's driver cannot do, said once for the run.
  while IFS= read -r line; do summary+=("  $line"); done < <(
    VELQORA_WEB_ENGINE=$engine node --input-type=module -e \
      "import { cannot } from './engines/engine.mjs';
       for (const why of Object.values(cannot)) console.log(why);")
done
printf '%s\n' "${summary[@]}"
exit $status
