#!/usr/bin/env bash
# Prints the project's version, as project() in CMakeLists.txt sets it (the
# one place it is set): scripts/release.sh "$(bash scripts/version.sh)" dist
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(velqora VERSION \([0-9][0-9.]*\)[ )].*/\1/p' \
  "$root/CMakeLists.txt")
if [ -z "$version" ]; then
  echo "version.sh: no project(velqora VERSION ...) in CMakeLists.txt" >&2
  exit 1
fi
echo "$version"
