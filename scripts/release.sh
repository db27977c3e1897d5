#!/usr/bin/env bash
# scripts/release.sh VERSION DIR: builds every file of release VERSION from
# this clone into DIR:
#   velqora_VERSION_amd64.deb             Debian and Ubuntu (lintian-clean)
#   velqora-VERSION-linux-x86_64.tar.gz   any Linux: the program linked
#                                         whole, its manual page, README,
#                                         LICENSE and docs, in a folder of
#                                         that name
#   velqora-VERSION-windows-x86_64.zip    velqora.exe, the manual as text,
#                                         README, LICENSE and docs
#   velqora-VERSION-web.zip               the page, in a folder of that
#                                         name, to open from file://
#   SHA256SUMS                            sha256sum's lines for the four
#   RELEASE_NOTES.md                      VERSION's entry in CHANGELOG.md
# VERSION must be the project's (bash scripts/version.sh) and have its entry
# in CHANGELOG.md; the clone must have no uncommitted changes; DIR must not
# exist or be empty: a release is never mixed with older files. Everything
# is built and written in a temporary folder beside DIR, moved to DIR only
# once all of it is made, so that a failure leaves no DIR. Installs what is
# missing first (scripts/install-deps.sh --all --web).
set -euo pipefail

fail() {
  echo "release.sh: $*" >&2
  exit 1
}
if [ $# -ne 2 ] || [ -z "$1" ] || [ -z "$2" ]; then
  echo "usage: scripts/release.sh VERSION DIR" >&2
  exit 2
fi
version=$1
dir=$2
root=$(cd "$(dirname "$0")/.." && pwd)

project_version=$(bash "$root/scripts/version.sh")
[ "$version" = "$project_version" ] ||
  fail "version $version is not the project's, $project_version" \
    "(project() in CMakeLists.txt)"
# The release is built from what is committed, so that its tag names it.
changes=$(git -C "$root" status --porcelain)
[ -z "$changes" ] ||
  fail "the clone has uncommitted changes; commit or stash them first:"$'\n'"$changes"
notes=$(awk -v heading="## [$version] - " '
  index($0, heading) == 1 { inside = 1; next }
  inside && (/^## / || /^\[[^]]*\]: /) { exit }
  inside { print }' "$root/CHANGELOG.md")
[ -n "$(printf '%s' "$notes" | tr -d '[:space:]')" ] ||
  fail "CHANGELOG.md has no entry \"## [$version] - YYYY-MM-DD\""
if [ -e "$dir" ] && { [ ! -d "$dir" ] || [ -n "$(ls -A "$dir")" ]; }; then
  fail "$dir exists and is not an empty folder"
fi

bash "$root/scripts/install-deps.sh" --all --web

parent=$(dirname "$dir")
mkdir -p "$parent"
parent=$(cd "$parent" && pwd)
work=$(mktemp -d "$parent/.velqora-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"
build="$work/build"
mkdir -p "$out" "$build"
# Archives' times are the last commit's, so that they do not change with the
# hour of the build.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH

# Archives a folder's files, each with the last commit's time, root as
# owner, in name order. archive FORMAT FILE FOLDER NAME...: NAMEs in FOLDER.
archive() {
  local format=$1 file=$2 folder=$3
  shift 3
  find "${@/#/$folder/}" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  case $format in
    tar.gz)
      tar -C "$folder" --sort=name --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" -cf - "$@" | gzip -9n >"$file" ;;
    zip)
      (cd "$folder" && cmake -E tar cf "$file" --format=zip "$@") ;;
  esac
}

# The manual page as plain text, for systems without man: the build's, whose
# header names the project's version. manual_text BUILD.
manual_text() {
  groff -t -man -Tascii -P-bcu "$1/velqora.1"
}

# Release builds of the program alone (no tests, benchmarks or dump tools),
# whose installing and packaging build nothing more.
options=(-DCMAKE_BUILD_TYPE=Release -DVELQORA_WERROR=ON -DVELQORA_TESTS=OFF
  -DVELQORA_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON)

echo "== velqora $version: the .deb"
# Built as Debian builds its packages (dpkg-buildflags with every
# hardening), linked to the system's libraries.
(
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
  export CXXFLAGS LDFLAGS
  cmake -S "$root" -B "$build/deb" -G Ninja "${options[@]}" \
    -DVELQORA_STATIC=OFF >/dev/null
  cmake --build "$build/deb" --target velqora velqora_package_files
  cd "$build/deb" && cpack -G DEB >/dev/null
)
cp "$build/deb/velqora_${version}_amd64.deb" "$out/"

echo "== velqora $version: the Linux .tar.gz"
linux=velqora-$version-linux-x86_64
cmake -S "$root" -B "$build/linux" -G Ninja "${options[@]}" \
  -DVELQORA_STATIC=ON >/dev/null
cmake --build "$build/linux" --target velqora
mkdir -p "$work/$linux"
strip --remove-section=.comment --remove-section=.note \
  -o "$work/$linux/velqora" "$build/linux/velqora"
cp "$build/linux/velqora.1" "$root/README.md" "$root/LICENSE" "$work/$linux/"
mkdir "$work/$linux/docs"
cp "$root"/docs/*.md "$root"/docs/*.png "$work/$linux/docs/"
archive tar.gz "$out/$linux.tar.gz" "$work" "$linux"

echo "== velqora $version: the Windows .zip"
windows=velqora-$version-windows-x86_64
cmake -S "$root" -B "$build/windows" -G Ninja "${options[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build/windows" --target velqora
cmake --install "$build/windows" --strip --prefix "$work/$windows" >/dev/null
# Text files with Windows line ends, so that Notepad of any age shows them.
manual_text "$build/windows" | sed 's/$/\r/' >"$work/$windows/velqora.txt"
archive zip "$out/$windows.zip" "$work/$windows" velqora.exe velqora.txt \
  README.md LICENSE docs

echo "== velqora $version: the web page"
web=velqora-$version-web
VELQORA_WEB_BUILD_DIR="$build/web" bash "$root/scripts/build-web.sh" \
  "$work/$web"
cp "$root/LICENSE" "$work/$web/"
# The emulator, mt32emu.js, is Munt's mt32emu (LGPL-2.1-or-later): its
# licence and the exact source it was built from go with it, laid out as in
# the repository, so that a user can rebuild or replace the module.
emulator_source=$work/$web/mt32emu-source
mkdir -p "$emulator_source/third_party" "$emulator_source/src/web"
cp -R "$root/third_party/mt32emu" "$emulator_source/third_party/"
cp -R "$root/src/web/emulator" "$emulator_source/src/web/"
cp "$root/third_party/mt32emu/COPYING.LESSER.txt" "$work/$web/MT32EMU-LICENSE.txt"
cat >"$emulator_source/README.txt" <<'EOF'
mt32emu.js, the MT-32 emulator of this page, is built from this folder:
Munt's mt32emu library (third_party/mt32emu, its code as released; its
version, commit and licence, the GNU LGPL 2.1 or later, are in that
folder) and Velqora's interface to it (src/web/emulator, MIT). With
Emscripten and Node.js installed:

  emcmake cmake -S src/web/emulator -B build -G Ninja
  cmake --build build

gives build/mt32emu.js; put it beside index.html in place of the page's.
(Debian's Emscripten finds its own Node.js modules only with
NODE_PATH=/usr/share/nodejs set.) Built with the same Emscripten, it is
the page's file byte for byte.
EOF
archive zip "$out/$web.zip" "$work" "$web"

(cd "$out" && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS)
printf '%s\n' "$notes" | sed -e '/./,$!d' >"$out/RELEASE_NOTES.md"

if [ -d "$dir" ]; then rmdir "$dir"; fi
mv "$out" "$dir"
echo "== velqora $version: $dir"
ls -l "$dir"
