#!/usr/bin/env bash
# A host compiled against the previous release's headers runs against the new library: the
# headers are taken from the repository's history, at the commit that recorded 0.1.0's ABI
# baselines, and tests/stdlib_hosts/host.cpp (every class, zolista/ranges.h's inline walks
# included) is built with them.
#
#   old_headers_host.sh SOURCE_DIR CXX GENERATED_INCLUDE_DIR LIBRARY WORK_DIR
# Exit status 77 (skipped) outside a git checkout.
set -uo pipefail
source_dir=$1 cxx=$2 generated=$3 library=$4 work=$5
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
release=$(git -C "$source_dir" log -1 --format=%H --diff-filter=A -- abi/libzolista-x86_64.abi)
[ -n "$release" ] || { echo "FAILED: no commit recorded the 0.1.0 baselines"; exit 1; }
rm -rf "$work/release" && mkdir -p "$work/release" || exit 1
git -C "$source_dir" archive "$release" include | tar -x -C "$work/release" || exit 1
echo "headers of $release"
bash "$source_dir/tests/stdlib_hosts/run.sh" "$cxx" "$work/release/include" "$generated" \
  "$library" "$work" release -DZHOST_PAIR=1
