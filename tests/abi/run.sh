#!/usr/bin/env bash
# Checks scripts/check-abi.sh itself on scratch copies of the tree:
#
#   tests/abi/run.sh [ARCH]      (x86_64, the default, or i386)
#
# addition       a new exported function: reported, the check passes
# layout         a data member added to CIdList, an exported class: the check fails
# soname-only    the same with the major version raised but CHANGELOG.md silent: fails
# soname-said    the same with CHANGELOG.md saying what broke: passes
# corrupt        a truncated baseline: fails naming it
# missing        no baseline: fails naming it
#
# One line per case; exit status 0 when all pass. Everything is made below build/abi-test.
set -uo pipefail
arch=${1:-x86_64}
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$src/build/abi-test
tree=$work/tree
baseline=$src/abi/libzolista-$arch.abi
rm -rf "$work"
mkdir -p "$work/logs"

passed=0 failed=0
# expect NAME STATUS PATTERN [check-abi arguments...]: the check answers STATUS (0 or not 0)
# and says PATTERN.
expect() {
  local name=$1 want=$2 pattern=$3 log=$work/logs/$1.log rc
  shift 3
  bash "$src/scripts/check-abi.sh" --source "$tree" "$@" "$arch" >"$log" 2>&1
  rc=$?
  if { [ "$want" = 0 ] && [ $rc -eq 0 ]; } || { [ "$want" != 0 ] && [ $rc -ne 0 ]; }; then
    if grep -q -- "$pattern" "$log"; then
      echo "abi-test: $name: ok"
      passed=$((passed + 1))
      return
    fi
    echo "abi-test: $name: FAILED: the check does not say: $pattern ($log)"
  else
    echo "abi-test: $name: FAILED: the check answered $rc ($log)"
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
    echo "abi-test: the edit of $1 changed nothing; the fixture no longer fits the tree" >&2
    exit 2
  fi
  rm -f "$file.orig"
}

bash "$src/scripts/export-tree.sh" "$tree" || exit 2

patch_tree src/version.cpp '$a extern "C" ZOLISTA_EXPORT int zolista_abi_probe(void) { return 1; }'
expect addition 0 "additions to the ABI"

patch_tree include/zolista/idlist.h 's/^  EntryMap m_map;$/  int m_abiProbe = 0;\n&/'
expect layout 1 "incompatible with"

patch_tree CMakeLists.txt 's/^project(zolista VERSION [0-9.]*/project(zolista VERSION 1.0.0/'
expect soname-only 1 "Incompatible changes"

patch_tree CHANGELOG.md '0,/^## /s//## 1.0.0\n\n### Incompatible changes\n\n- CIdList holds one more member.\n\n## /'
expect soname-said 0 "allowed: the SONAME is now libzolista.so.1"

head -c 20000 "$baseline" >"$work/truncated.abi"
expect corrupt 1 "cannot read the baseline $work/truncated.abi" --baseline "$work/truncated.abi"
expect missing 1 "the baseline $work/none.abi is missing" --baseline "$work/none.abi"

echo "abi-test: $passed passed, $failed failed ($arch)"
[ $failed -eq 0 ]
