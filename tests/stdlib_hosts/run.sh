#!/usr/bin/env bash
# Builds tests/stdlib_hosts/host.cpp against the library's headers with one standard-library
# configuration other than the library's and runs it against the built library.
#
#   run.sh CXX INCLUDE_DIR GENERATED_INCLUDE_DIR LIBRARY WORK_DIR NAME FLAGS...
set -uo pipefail
cxx=$1 include=$2 generated=$3 library=$4 work=$5 name=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work" || exit 1
"$cxx" -std=c++17 "$@" -I"$include" -I"$generated" "$here/host.cpp" "$library" \
  -Wl,-rpath,"$(dirname "$library")" -o "$work/host-$name" || { echo "FAILED: $name: the host does not build"; exit 1; }
"$work/host-$name"
