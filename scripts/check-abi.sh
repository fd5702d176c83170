#!/usr/bin/env bash
# Compares the ABI of the library built from a tree with the committed baseline of 0.1.0:
#
#   scripts/check-abi.sh [--source DIR] [--baseline FILE] [--suppressions FILE] [--update] ARCH
#                                                                          (x86_64 or i386)
#
# The library is built as released (no heap hooks, tests or -Werror; RelWithDebInfo, with
# -ffile-prefix-map so that no absolute path reaches its debug information) in
# DIR/build/abi-ARCH, DIR being the checkout unless --source names another tree; abidw
# writes its ABI there, and abidiff compares it with FILE (default abi/libzolista-ARCH.abi),
# leaving out what the suppression file names (default abi/suppressions.abignore: changes made
# on purpose that no host can see, each said there):
#
#   additions only (new functions, variables, classes)      reported, the check passes
#   anything removed or changed (a symbol, a class layout)  incompatible: the check fails,
#       unless the build's SONAME differs from the baseline's and CHANGELOG.md, in the section
#       of the build's version, has a heading "### Incompatible changes" that says what broke
#   a baseline missing or unreadable                        fails, naming the file
#
# --update writes the build's ABI to FILE instead, for a release that changes the ABI on
# purpose. TEST_ALL_JOBS=N limits the build's jobs. Exit status 0 when the check passes.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

source=$here baseline="" suppressions="" update=0 arch=""
while [ $# -gt 0 ]; do
  case $1 in
    --source) source=$(cd "$2" && pwd) || exit 2; shift ;;
    --baseline) baseline=$2; shift ;;
    --suppressions) suppressions=$2; shift ;;
    --update) update=1 ;;
    x86_64 | i386) arch=$1 ;;
    *) sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$arch" ] || { echo "check-abi: name the architecture: x86_64 or i386" >&2; exit 2; }
baseline=${baseline:-$here/abi/libzolista-$arch.abi}
suppressions=${suppressions:-$here/abi/suppressions.abignore}

# The tools first, each with its Debian package: nothing is built without them.
missing=()
for tool in abidw:abigail-tools abidiff:abigail-tools abilint:abigail-tools cmake:cmake ninja:ninja-build \
            g++:g++ readelf:binutils python3:python3; do
  command -v "${tool%%:*}" >/dev/null || [[ " ${missing[*]} " == *" ${tool#*:} "* ]] ||
    missing+=("${tool#*:}")
done
if [ "$arch" = i386 ] && ! echo 'int main() {}' | g++ -m32 -x c++ - -o /dev/null 2>/dev/null; then
  missing+=(g++-multilib)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "check-abi: missing tools; install the Debian packages: ${missing[*]}" >&2
  exit 1
fi
if [ $update -eq 0 ] && [ ! -s "$baseline" ]; then
  echo "check-abi: FAILED: the baseline $baseline is missing or empty" >&2
  exit 1
fi
if [ ! -s "$suppressions" ]; then
  echo "check-abi: FAILED: the suppression file $suppressions is missing or empty" >&2
  exit 1
fi

build=$source/build/abi-$arch
mkdir -p "$build" || exit 1
toolchain=()
[ "$arch" = x86_64 ] || toolchain=("-DCMAKE_TOOLCHAIN_FILE=$source/cmake/toolchain-linux-x86.cmake")
# CFLAGS/CXXFLAGS add to a toolchain's own flags (-m32) rather than replace them.
map="-ffile-prefix-map=$source=."
CFLAGS="$map" CXXFLAGS="$map" cmake -S "$source" -B "$build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${toolchain[@]}" -DZOLISTA_BUILD_TESTS=OFF \
  -DZOLISTA_HEAP_HOOKS=OFF -DZOLISTA_WERROR=OFF -DZOLISTA_BUILD_EXAMPLES=OFF \
  -DZOLISTA_BUILD_BENCH=OFF >"$build/build.log" 2>&1 &&
  cmake --build "$build" --target zolista -j "${TEST_ALL_JOBS:-$(nproc)}" >>"$build/build.log" 2>&1 ||
  { tail -n 30 "$build/build.log"; echo "check-abi: the build failed ($build/build.log)" >&2; exit 1; }
library=$(readlink -f "$build/bin/libzolista.so")
abi=$build/libzolista.abi
abidw --no-corpus-path --no-comp-dir-path --no-show-locs --out-file "$abi" "$library" ||
  { echo "check-abi: abidw could not read $library" >&2; exit 1; }

if [ $update -eq 1 ]; then
  cp "$abi" "$baseline" && echo "check-abi: wrote $baseline from $library"
  exit
fi

# A baseline that cannot be read fails here, named: abidiff itself reports a truncated file's
# parse errors yet compares what it read, and may answer 0.
if ! abilint "$baseline" >/dev/null 2>"$build/baseline.check" || [ -s "$build/baseline.check" ]; then
  echo "check-abi: FAILED: abidiff cannot read the baseline $baseline:" >&2
  head -n 5 "$build/baseline.check" >&2
  exit 1
fi

report=$build/abidiff.txt
abidiff --suppressions "$suppressions" "$baseline" "$abi" >"$report" 2>&1
rc=$?
if [ $((rc & 3)) -ne 0 ]; then
  cat "$report"
  echo "check-abi: FAILED: abidiff could not compare $baseline with $abi (status $rc)" >&2
  exit 1
fi
cat "$report"
# What no suppression may hide: the sizes, data member offsets and virtual tables of the
# library's classes, compared exactly (abidiff can leave a class out whole once one of its
# changes is suppressed).
if ! python3 "$here/scripts/abi-layout.py" "$baseline" "$abi"; then
  echo "check-abi: FAILED: the layout of the library's classes differs from $baseline (above)" >&2
  exit 1
fi
# abidiff's status sets bit 8 for removed symbols only; a changed layout sets bit 4, as an
# addition does. The summary lines tell them apart: any "Removed" or "Changed" count above 0.
changed=$(grep -E '^[A-Za-z ]*changes summary:' "$report" |
  grep -E '[1-9][0-9]* (Removed|Changed)' || true)
soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
if [ $((rc & 8)) -ne 0 ] || [ -n "$changed" ]; then
  old=$(sed -n "s/.*soname='\([^']*\)'.*/\1/p" "$baseline" | head -n 1)
  new=$(soname "$library")
  version=$(sed -n 's/^project(zolista VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
  said=$(awk -v v="## $version" '$0 == v { t = 1; next } /^## / { t = 0 } t' \
    "$source/CHANGELOG.md" 2>/dev/null | grep -c '^### Incompatible changes' || true)
  if [ "$old" != "$new" ] && [ "$said" -gt 0 ]; then
    echo "check-abi: incompatible with $old, allowed: the SONAME is now $new and CHANGELOG.md" \
         "says what broke in $version"
    exit 0
  fi
  echo "check-abi: FAILED: the ABI of $library is incompatible with $baseline:" >&2
  printf '%s\n' "${changed:-  (symbols removed)}" >&2
  echo "check-abi: raise the SONAME's version (project VERSION's major) and say what broke" \
       "under \"### Incompatible changes\" in CHANGELOG.md's section of it ($old, now $new)" >&2
  exit 1
fi
if [ $((rc & 4)) -ne 0 ]; then
  echo "check-abi: additions to the ABI of $baseline, allowed (above)"
else
  echo "check-abi: the ABI is that of $baseline"
fi
