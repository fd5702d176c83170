#!/usr/bin/env bash
# Checks the release scripts themselves (scripts/check-abi.sh, scripts/build-deb.sh) on a
# scratch copy of the tree:
#
#   tests/release/run.sh [ARCH]      (x86_64, the default, or i386)
#
# no-abidw       check-abi.sh without abidw: names abigail-tools, builds nothing
# no-lintian     build-deb.sh without lintian: names the package, builds nothing
# no-dpkg-dev    build-deb.sh without dpkg-buildpackage: the same
# addition       a new exported function: reported, the check passes
# layout         a data member added to CIdList, an exported class: the check fails
# soname-only    the same with the major version raised but CHANGELOG.md silent: fails
# soname-said    the same with CHANGELOG.md saying what broke: passes
# corrupt        a truncated baseline: fails naming it
# missing        no baseline: fails naming it
#
# One line per case; exit status 0 when all pass. Everything is made below build/release-test.
set -uo pipefail
arch=${1:-x86_64}
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$src/build/release-test
tree=$work/tree
baseline=$src/abi/libzolista-$arch.abi
rm -rf "$work"
mkdir -p "$work/logs"

passed=0 failed=0
# expect NAME STATUS PATTERN COMMAND...: the command answers STATUS (0 or not 0) and says
# PATTERN.
expect() {
  local name=$1 want=$2 pattern=$3 log=$work/logs/$1.log rc
  shift 3
  "$@" >"$log" 2>&1
  rc=$?
  if { [ "$want" = 0 ] && [ $rc -eq 0 ]; } || { [ "$want" != 0 ] && [ $rc -ne 0 ]; }; then
    if grep -q -- "$pattern" "$log"; then
      echo "release-test: $name: ok"
      passed=$((passed + 1))
      return
    fi
    echo "release-test: $name: FAILED: the output does not say: $pattern ($log)"
  else
    echo "release-test: $name: FAILED: the command answered $rc ($log)"
  fi
  tail -n 15 "$log" | sed 's/^/    /'
  failed=$((failed + 1))
}
# Edits a file of the scratch tree with sed, and fails the run when nothing changed.
patch_tree() {
  local file=$tree/$1
  shift
  cp "$file" "$file.orig" && sed -i "$@" "$file" || exit 2
  if cmp -s "$file" "$file.orig"; then
    echo "release-test: the edit of $1 changed nothing; the fixture no longer fits the tree" >&2
    exit 2
  fi
  rm -f "$file.orig"
}

# The ABI check of the scratch tree, with check-abi.sh's options.
abi() { bash "$src/scripts/check-abi.sh" --source "$tree" "$@" "$arch"; }
# Runs a command with a PATH that lacks the commands named before "--": every other command
# of PATH is linked into one folder.
without() {
  local bin=$work/path-without-$1 d f
  mkdir -p "$bin"
  while [ "$1" != -- ]; do touch "$bin/.skip-$1"; shift; done
  shift
  for d in ${PATH//:/ }; do
    for f in "$d"/*; do
      [ -e "$bin/.skip-${f##*/}" ] || [ -e "$bin/${f##*/}" ] || ln -s "$f" "$bin/${f##*/}"
    done
  done
  PATH=$bin "$@"
}
# Fails the case named $1 when the scratch tree has a build folder $2.
built_nothing() {
  [ ! -e "$tree/$2" ] || { echo "release-test: $1: FAILED: $2 was made"; failed=$((failed + 1)); }
}

bash "$src/scripts/export-tree.sh" "$tree" || exit 2

expect no-abidw 1 "abigail-tools" without abidw -- abi
built_nothing no-abidw "build/abi-$arch"
expect no-lintian 1 "install the Debian packages: lintian" \
  without lintian -- bash "$tree/scripts/build-deb.sh"
expect no-dpkg-dev 1 "install the Debian packages: dpkg-dev" \
  without dpkg-buildpackage -- bash "$tree/scripts/build-deb.sh"
built_nothing no-dpkg-dev build/deb

patch_tree src/version.cpp '$a extern "C" ZOLISTA_EXPORT int zolista_abi_probe(void) { return 1; }'
expect addition 0 "additions to the ABI" abi

patch_tree include/zolista/idlist.h 's/^  EntryMap m_map;$/  int m_abiProbe = 0;\n&/'
expect layout 1 "incompatible with" abi

patch_tree CMakeLists.txt 's/^project(zolista VERSION [0-9.]*/project(zolista VERSION 1.0.0/'
expect soname-only 1 "Incompatible changes" abi

patch_tree CHANGELOG.md '0,/^## /s//## 1.0.0\n\n### Incompatible changes\n\n- CIdList holds one more member.\n\n## /'
expect soname-said 0 "allowed: the SONAME is now libzolista.so.1" abi

head -c 20000 "$baseline" >"$work/truncated.abi"
expect corrupt 1 "cannot read the baseline $work/truncated.abi" abi --baseline "$work/truncated.abi"
expect missing 1 "the baseline $work/none.abi is missing" abi --baseline "$work/none.abi"

echo "release-test: $passed passed, $failed failed ($arch)"
[ $failed -eq 0 ]
