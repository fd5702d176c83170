#!/usr/bin/env bash
# The reproducibility check of a release preset, in three steps that CTest runs as the
# release checks (tests/checks.cmake):
#
#   scripts/check-reproducible.sh build PRESET DIR       a clean clone of HEAD in DIR, and the
#                                                        preset's workflow (configure, build,
#                                                        package) in it
#   scripts/check-reproducible.sh compare PRESET A B     every module, import library and .def
#                                                        file of the two builds, and the
#                                                        archives themselves, byte for byte
#   scripts/check-reproducible.sh missing-tools PRESET   the preset configured without objcopy,
#                                                        and (Windows) without the mingw-w64
#                                                        compiler on the PATH: each must stop
#                                                        naming the Debian package to install
#
# Two builds in folders of different paths, made at different times, must give the same
# bytes; only committed work is built. Exit status 0 when the step passes.
set -uo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
usage() { sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2; }
[ $# -ge 2 ] || usage
step=$1 preset=$2
shift 2

# The files compared: the packages, and what the build folder holds of every module.
artifacts() {
  (cd "$1" && find . -maxdepth 1 -name 'zolista-*' ! -name '*.sha256' &&
    find bin lib -type f \( -name '*.so*' -o -name '*.dll' -o -name '*.dll.a' \
                          -o -name '*.debug' \) 2>/dev/null &&
    find package -name '*.def' 2>/dev/null) | sort
}

build() {
  local dir=$1 commit
  commit=$(git -C "$src" rev-parse HEAD) || return 2
  rm -rf "$dir"
  git clone --quiet --no-checkout "$src" "$dir" && git -C "$dir" checkout --quiet "$commit" &&
    cd "$dir" && cmake --workflow --preset "$preset"
}

compare() {
  local a=$1/build/$preset b=$2/build/$preset files differ=0 count=0
  files=$(artifacts "$a")
  if [ "$files" != "$(artifacts "$b")" ]; then
    echo "reproducible: $preset: the two builds made different files:"
    diff <(echo "$files") <(artifacts "$b") | sed 's/^/    /'
    return 1
  fi
  for f in $files; do
    count=$((count + 1))
    cmp -s "$a/$f" "$b/$f" || { echo "reproducible: $preset: $f differs"; differ=$((differ + 1)); }
  done
  [ "$count" -gt 0 ] || { echo "reproducible: $preset: nothing to compare"; return 1; }
  echo "reproducible: $preset: $count files compared, $differ differ"
  [ $differ -eq 0 ]
}

# The configure command after the pattern, run in a scratch folder, must fail and say it.
refused() {
  local pattern=$1 out
  shift
  rm -rf "$scratch"
  if out=$(cd "$src" && "$@" 2>&1); then
    echo "reproducible: $preset: configure succeeded; expected it to say: $pattern"
    return 1
  fi
  grep -q -- "$pattern" <<<"$out" && { echo "refused as expected: $pattern"; return 0; }
  printf '%s\n' "$out" | tail -n 5
  echo "reproducible: $preset: configure failed without saying: $pattern"
  return 1
}
missing_tools() {
  local package=binutils cxx='' bin
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/zolista-refused.XXXXXX") || return 2
  bin=$scratch.path
  trap 'rm -rf "$scratch" "$bin"' EXIT
  case $preset in
    *win32) package=binutils-mingw-w64-i686 cxx=g++-mingw-w64-i686-posix ;;
    *win64) package=binutils-mingw-w64-x86-64 cxx=g++-mingw-w64-x86-64-posix ;;
  esac
  refused "install the Debian package $package" \
    cmake --preset "$preset" -B "$scratch" -DCMAKE_OBJCOPY=/nonexistent/objcopy || return 1
  [ -n "$cxx" ] || return 0
  # A PATH with CMake and Ninja only.
  mkdir -p "$bin" && ln -sf "$(command -v cmake)" "$(command -v ninja)" "$bin/"
  refused "install the Debian package $cxx" env PATH="$bin" cmake --preset "$preset" -B "$scratch"
}

case $step in
  build) [ $# -eq 1 ] || usage; build "$1" ;;
  compare) [ $# -eq 2 ] || usage; compare "$1" "$2" ;;
  missing-tools) [ $# -eq 0 ] || usage; missing_tools ;;
  *) usage ;;
esac
