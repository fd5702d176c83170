#!/usr/bin/env bash
# Builds the release artifacts twice from two clean clones of HEAD, in folders of different
# paths and at different times, and compares them byte for byte:
#
#   scripts/check-reproducible.sh [PRESET...]     (default: release-linux release-win32)
#
# For each release preset: the workflow (configure, build, package) in both clones, then
# scripts/check-release.sh on the first, then every module, import library and .def file
# of the two builds, and the archives themselves, compared. Only committed work is built.
# Then the preset configured once without objcopy, and (Windows) once without the mingw-w64
# compiler on the PATH: each must stop at configure time naming the Debian package to install.
# Prints the differing files; exit code 0 when both builds are identical and pass the check.
# TEST_ALL_JOBS=N limits the parallel jobs of the builds.
set -uo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(release-linux release-win32)
jobs=${TEST_ALL_JOBS:-$(nproc)}

work=$(mktemp -d "${TMPDIR:-/tmp}/zolista-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$src" rev-parse HEAD) || exit 2
# The second clone's path is longer and deeper than the first's: a build path that leaks
# into an artifact changes its bytes and its layout.
first=$work/a
second=$work/second-checkout/of-the-same-commit/b
for dir in "$first" "$second"; do
  git clone --quiet --no-checkout "$src" "$dir" && git -C "$dir" checkout --quiet "$commit" ||
    exit 2
done

# The files compared: the packages, and what the build folder holds of every module.
artifacts() {
  (cd "$1" && find . -maxdepth 1 -name 'zolista-*' ! -name '*.sha256' &&
    find bin lib -type f \( -name '*.so*' -o -name '*.dll' -o -name '*.dll.a' \
                          -o -name '*.debug' \) 2>/dev/null &&
    find package -name '*.def' 2>/dev/null) | sort
}

# The configure command after $1 and $2 (a preset and a pattern), run in a scratch folder,
# must fail and say the pattern.
refused() {
  local preset=$1 pattern=$2 out
  shift 2
  rm -rf "$work/refused"
  if out=$(cd "$first" && "$@" 2>&1); then
    echo "reproducible: $preset: configure succeeded; expected it to say: $pattern"
    return 1
  fi
  grep -q -- "$pattern" <<<"$out" && return 0
  printf '%s\n' "$out" | tail -n 5
  echo "reproducible: $preset: configure failed without saying: $pattern"
  return 1
}
missing_tools() {
  local preset=$1 package=binutils cxx='' bin=$work/path
  case $preset in
    *win32) package=binutils-mingw-w64-i686 cxx=g++-mingw-w64-i686-posix ;;
    *win64) package=binutils-mingw-w64-x86-64 cxx=g++-mingw-w64-x86-64-posix ;;
  esac
  refused "$preset" "install the Debian package $package" \
    cmake --preset "$preset" -B "$work/refused" -DCMAKE_OBJCOPY=/nonexistent/objcopy || return 1
  [ -n "$cxx" ] || return 0
  # A PATH with CMake and Ninja only.
  mkdir -p "$bin" && ln -sf "$(command -v cmake)" "$(command -v ninja)" "$bin/"
  refused "$preset" "install the Debian package $cxx" \
    env PATH="$bin" cmake --preset "$preset" -B "$work/refused"
}

failures=0
for preset in "${presets[@]}"; do
  for dir in "$first" "$second"; do
    log=$work/$preset.$(basename "$dir").log
    if ! (cd "$dir" && cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" &&
          cpack --preset "$preset") >"$log" 2>&1; then
      tail -n 30 "$log"
      echo "reproducible: $preset: the build in $dir FAILED"
      exit 1
    fi
    sleep 1  # the second build starts at another second
  done
  a=$first/build/$preset b=$second/build/$preset
  bash "$src/scripts/check-release.sh" "$a" || failures=$((failures + 1))
  files=$(artifacts "$a")
  [ "$files" = "$(artifacts "$b")" ] || {
    echo "reproducible: $preset: the two builds made different files:"
    diff <(echo "$files") <(artifacts "$b") | sed 's/^/    /'
    failures=$((failures + 1))
    continue
  }
  differ=0 count=0
  for f in $files; do
    count=$((count + 1))
    cmp -s "$a/$f" "$b/$f" || { echo "reproducible: $preset: $f differs"; differ=$((differ + 1)); }
  done
  [ "$count" -gt 0 ] || { echo "reproducible: $preset: nothing to compare"; differ=1; }
  echo "reproducible: $preset: $count files compared, $differ differ"
  [ $differ -eq 0 ] || failures=$((failures + 1))
  missing_tools "$preset" || failures=$((failures + 1))
done
[ $failures -eq 0 ]
