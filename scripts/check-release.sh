#!/usr/bin/env bash
# Checks the release archives a release preset made (cmake --workflow --preset release-...):
#
#   scripts/check-release.sh BUILD_DIR
#
# Each module of the package is stripped and carries a debug link to its .debug file, which
# the -debug archive holds with its debug information. The modules export no test-only
# function (the heap hooks). ELF: no dynamic relocation of a module names a function the
# module defines (its calls to its own functions are bound inside it). Windows: every DLL carries a version resource with the project's
# version, and the SDK's zolista.def names exactly the plain C functions the DLL exports.
# One line per problem; exit code 0 when there is none.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(zolista VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }
objdump=$(cache CMAKE_OBJDUMP)
objcopy=$(cache CMAKE_OBJCOPY)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=0
problem() { echo "check-release: $*"; problems=$((problems + 1)); }

packages=("$build"/zolista-"$version"-*)
main="" debug=""
for p in "${packages[@]}"; do
  case $p in
    *-debug.tar.gz | *-debug.zip) debug=$p ;;
    *.tar.gz | *.zip) main=$p ;;
  esac
done
if [ -z "$main" ] || [ -z "$debug" ]; then
  echo "check-release: no package and debug archive in $build"
  exit 1
fi
mkdir -p "$work/main" "$work/debug"
(cd "$work/main" && cmake -E tar xf "$main") && (cd "$work/debug" && cmake -E tar xf "$debug") || exit 1

case $main in *.zip) windows=1 ;; *) windows=0 ;; esac
if [ $windows -eq 1 ]; then
  modules=$(cd "$work/main" && find . -name '*.dll' | sort)
else
  modules=$(cd "$work/main" && find . -name '*.so*' -type f | sort)
fi
[ -n "$modules" ] || problem "no module in $(basename "$main")"

# The names a module exports: the dynamic symbol table, or the DLL's export table.
exported() {
  if [ $windows -eq 1 ]; then
    "$objdump" -p "$1" | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next }
                              t && /^\t\[/ { print $NF } t && /^$/ { t = 0 }'
  else
    nm -D --defined-only "$1" | awk '{ print $NF }'
  fi
}

# The test-only functions: those the heap hooks header declares.
sed -n 's/^ZOLISTA_EXPORT [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' \
  "$src/include/zolista/heap_hooks.h" >"$work/test-only"
[ -s "$work/test-only" ] || problem "no test-only function read from include/zolista/heap_hooks.h"

for m in $modules; do
  file=$work/main/$m name=$(basename "$m")
  sections=$("$objdump" -h "$file")
  ! grep -qE ' \.(debug_info|symtab) ' <<<"$sections" || problem "$name is not stripped"
  # The section is the file name, a NUL, padding and a CRC.
  rm -f "$work/link"
  link=$("$objcopy" --dump-section .gnu_debuglink="$work/link" "$file" "$work/scratch" \
         2>/dev/null && strings -n 1 "$work/link" 2>/dev/null | head -n 1)
  [ "$link" = "$name.debug" ] || problem "$name: debug link '$link', expected $name.debug"
  debugfile=$work/debug/$(dirname "$m")/$name.debug
  if [ ! -f "$debugfile" ]; then
    problem "$name.debug is not in $(basename "$debug")"
  elif ! "$objdump" -h "$debugfile" | grep -q ' \.debug_info '; then
    problem "$name.debug holds no debug information"
  fi
  hooks=$(exported "$file" | grep -Fx -f "$work/test-only" | tr '\n' ' ')
  [ -z "$hooks" ] || problem "$name exports test-only functions: $hooks"
  if [ $windows -eq 0 ]; then
    # Bound at link time, the module's calls to its own functions need no dynamic relocation:
    # one that names a function the module defines lets another module's take its place.
    readelf -rW "$file" | awk '/_(JUMP_SLOT|GLOB_DAT) / { print $5 }' | sort -u >"$work/relocated"
    nm -D --defined-only "$file" | awk '$2 ~ /^[TtWi]$/ { print $3 }' | sort -u >"$work/functions"
    own=$(comm -12 "$work/relocated" "$work/functions" | head -n 5 | tr '\n' ' ')
    [ -z "$own" ] || problem "$name calls its own functions through dynamic relocations: $own..."
  else
    resource=$(strings -el "$file")
    for want in "ProductName zolista" "FileVersion $version" "ProductVersion $version" \
                "OriginalFilename $name"; do
      grep -A1 -x "${want%% *}" <<<"$resource" | grep -qx "${want#* }" ||
        problem "$name: no version resource entry $want"
    done
  fi
done

if [ $windows -eq 1 ]; then
  def=$(find "$work/main" -name zolista.def)
  dll=$(find "$work/main" -name zolista.dll)
  if [ -z "$def" ]; then
    problem "no zolista.def in $(basename "$main")"
  else
    grep -qx 'LIBRARY zolista.dll' "$def" || problem "zolista.def does not name zolista.dll"
    sed -n 's/^  \([A-Za-z_][A-Za-z0-9_]*\)$/\1/p' "$def" | sort >"$work/def.names"
    exported "$dll" | grep -v '^_Z' | sort >"$work/dll.names"
    [ -s "$work/def.names" ] || problem "zolista.def names no function"
    diff "$work/def.names" "$work/dll.names" >"$work/names.diff" ||
      problem "zolista.def and zolista.dll's plain exports differ (< only in the .def," \
              "> only in the DLL): $(grep '^[<>]' "$work/names.diff" | tr '\n' ' ')"
  fi
fi

echo "check-release: $(basename "$main"): $(echo "$modules" | wc -w) modules, $problems problems"
[ $problems -eq 0 ]
