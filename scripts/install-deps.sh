#!/usr/bin/env bash
# Installs what building and testing need, where it is missing, from
# Debian's packages: the compiler, CMake, Ninja, GoogleTest, and the real
# parsers the tests read every names file with: libxml2 (XML), zlib (the
# gzip of a Rosegarden device), nlohmann's JSON and libsmf (the set-up's
# MIDI file, with pkg-config to find it). With --all,
# also what CI uses besides: clang (sanitizers, fuzzing), MinGW-w64 and Wine
# (the Windows build and its tests), dpkg-dev (the .deb), lintian (its
# check) and groff (the manual as text in the Windows .zip). With --web, also
# what the web page needs (scripts/build-web.sh and tests/web/): Emscripten,
# Node.js and npm, and the three engines the page is tested in: Chromium,
# Firefox ESR, and WebKitGTK's MiniBrowser with its WebDriver, with Xvfb
# (its display) and PulseAudio (the sound server a page's audio needs in
# Firefox). The flags may be given together.
set -euo pipefail

all=false
web=false
for flag in "$@"; do
  case $flag in
    --all) all=true ;;
    --web) web=true ;;
    *) echo "usage: install-deps.sh [--all] [--web]" >&2; exit 2 ;;
  esac
done

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev libgmock-dev)
[ -f /usr/include/libxml2/libxml/parser.h ] || missing+=(libxml2-dev)
[ -f /usr/include/zlib.h ] || missing+=(zlib1g-dev)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
[ -f /usr/include/smf.h ] || missing+=(libsmf-dev)
command -v pkg-config >/dev/null || missing+=(pkg-config)
if $all; then
  command -v clang++ >/dev/null || missing+=(clang)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    missing+=(g++-mingw-w64-x86-64)
  command -v wine >/dev/null || missing+=(wine wine64)
  command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
  command -v lintian >/dev/null || missing+=(lintian)
  command -v groff >/dev/null || missing+=(groff-base)
fi
if $web; then
  command -v em++ >/dev/null || missing+=(emscripten)
  [ -x /usr/bin/chromium ] || missing+=(chromium)
  [ -x /usr/lib/firefox-esr/firefox-esr ] || missing+=(firefox-esr)
  command -v WebKitWebDriver >/dev/null || missing+=(webkit2gtk-driver)
  command -v xvfb-run >/dev/null || missing+=(xvfb)
  command -v xauth >/dev/null || missing+=(xauth)
  command -v pulseaudio >/dev/null || missing+=(pulseaudio)
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
