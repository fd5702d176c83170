#!/usr/bin/env bash
# One case of the release scripts' own test (scripts/check-abi.sh, scripts/build-deb.sh), on
# a scratch copy of the tree in WORK/tree, edited as the case says:
#
#   tests/release/case.sh WORK ARCH CASE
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
# The script's own answer and output are the case's; CTest matches the output against the
# text the case must say (tests/checks.cmake). A fixture that no longer fits the tree, or a
# case that built what it must not, prints "case: FAILED".
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: $0 WORK ARCH CASE" >&2; exit 2; }
work=$1 arch=$2 case=$3
src=$(cd "$(dirname "$0")/../.." && pwd)
tree=$work/tree
baseline=$src/abi/libzolista-$arch.abi

# Edits a file of the scratch tree with sed; an edit that changes nothing fails the case.
patch_tree() {
  local file=$tree/$1
  shift
  cp "$file" "$file.orig" && sed -i "$@" "$file" || exit 2
  if cmp -s "$file" "$file.orig"; then
    echo "case: FAILED: the edit of ${file#"$tree/"} changed nothing; the fixture no longer fits"
    exit 2
  fi
  rm -f "$file.orig"
}
layout() { patch_tree include/zolista/idlist.h 's/^  zolista::IndexRoom m_map;$/  int m_abiProbe = 0;\n&/'; }
soname() { patch_tree CMakeLists.txt 's/^project(zolista VERSION [0-9.]*/project(zolista VERSION 1.0.0/'; }

# The ABI check of the scratch tree, with check-abi.sh's options.
abi() { bash "$src/scripts/check-abi.sh" --source "$tree" "$@" "$arch"; }
# Runs a command with a PATH that lacks the commands named before "--": every other command
# of PATH is linked into one folder.
without() {
  local bin=$work/path-without-$1 d f
  rm -rf "$bin" && mkdir -p "$bin"
  while [ "$1" != -- ]; do touch "$bin/.skip-$1"; shift; done
  shift
  for d in ${PATH//:/ }; do
    for f in "$d"/*; do
      [ -e "$bin/.skip-${f##*/}" ] || [ -e "$bin/${f##*/}" ] || ln -s "$f" "$bin/${f##*/}"
    done
  done
  PATH=$bin "$@"
}
# The command's answer, after checking that the tree has no build folder $1.
built_nothing() {
  local folder=$1 rc
  shift
  "$@"
  rc=$?
  [ ! -e "$tree/$folder" ] || echo "case: FAILED: $folder was made"
  return $rc
}

rm -rf "$work" && mkdir -p "$work" && bash "$src/scripts/export-tree.sh" "$tree" || exit 2
case $case in
  no-abidw) built_nothing "build/abi-$arch" without abidw -- abi ;;
  no-lintian) built_nothing build/deb without lintian -- bash "$tree/scripts/build-deb.sh" ;;
  no-dpkg-dev) built_nothing build/deb without dpkg-buildpackage -- bash "$tree/scripts/build-deb.sh" ;;
  addition)
    patch_tree src/version.cpp '$a extern "C" ZOLISTA_EXPORT int zolista_abi_probe(void) { return 1; }'
    abi ;;
  layout) layout && abi ;;
  soname-only) layout && soname && abi ;;
  soname-said)
    layout && soname &&
      patch_tree CHANGELOG.md '0,/^## /s//## 1.0.0\n\n### Incompatible changes\n\n- CIdList holds one more member.\n\n## /'
    abi ;;
  corrupt) head -c 20000 "$baseline" >"$work/truncated.abi" && abi --baseline "$work/truncated.abi" ;;
  missing) abi --baseline "$work/none.abi" ;;
  *) echo "usage: $0 WORK ARCH CASE; unknown case $case" >&2; exit 2 ;;
esac
