# Sourced by the whole-process benchmarks: installs the measuring tools they
# name in $bench_tools where missing, builds the Release programs in
# $build, and leaves the caller in a temporary folder removed on exit.
# Expects $here (the clone) and $build.
missing=()
for tool in $bench_tools; do
  case $tool in
    time) [ -x /usr/bin/time ] || missing+=(time) ;;
    *) command -v "$tool" >/dev/null || missing+=("$tool") ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update && apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELQORA_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
