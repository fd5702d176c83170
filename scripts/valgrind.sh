#!/usr/bin/env bash
# Runs every test program of a configured and built test build under valgrind memcheck: takes
# the test commands from CTest and runs each program once (a GoogleTest program that CTest
# runs case by case runs whole, without its filter), several at a time. Any memcheck error or
# definite / possible leak fails the run. A 32-bit build needs libc6-dbg:i386. The linux-x64
# and linux-x86 builds run it as their test valgrind.memcheck (ctest --preset <target>-valgrind).
#
# Usage: scripts/valgrind.sh BUILD_DIR [JOBS]     JOBS default CMAKE_BUILD_PARALLEL_LEVEL, else 8
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: scripts/valgrind.sh BUILD_DIR [JOBS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
jobs=${2:-${CMAKE_BUILD_PARALLEL_LEVEL:-8}}
[ -f "$build/CTestTestfile.cmake" ] || { echo "valgrind: $build is not a test build" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind: valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
if grep -qs 'CMAKE_CXX_SIZEOF_DATA_PTR "4"' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake &&
   ! dpkg-query -W -f='${Status}' libc6-dbg:i386 2>/dev/null | grep -q 'ok installed'; then
  echo "valgrind: the 32-bit run needs libc6-dbg:i386 (dpkg --add-architecture i386; apt-get install libc6-dbg:i386)" >&2
  exit 1
fi

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

# One line per program to run: working directory, then the command, tab-separated.
ctest --test-dir "$build" --show-only=json-v1 >"$log/tests.json"
python3 - "$log/tests.json" "$build" >"$log/commands" <<'PY'
import json, os, sys
tests, build = json.load(open(sys.argv[1]))["tests"], sys.argv[2]
runs, whole = [], set()
for t in tests:
    cmd = t.get("command") or []
    if not cmd or not os.path.realpath(cmd[0]).startswith(build + os.sep):
        continue  # scripts and host tools: nothing of ours to check
    cwd = next((p["value"] for p in t.get("properties", []) if p["name"] == "WORKING_DIRECTORY"),
               build)
    if any(a.startswith("--gtest_filter") for a in cmd[1:]):
        cmd = [cmd[0]]  # the whole program once
        if cmd[0] in whole:
            continue
        whole.add(cmd[0])
    run = [cwd] + cmd
    if run not in runs:
        runs.append(run)
for run in runs:
    print("\t".join(run))
PY

count=$(wc -l <"$log/commands")
echo "valgrind: $count programs of $build, $jobs at a time"
start=$(date +%s)
export LOG_DIR=$log
run_one() {
  local line=$1 cwd cmd name
  IFS=$'\t' read -r -a cmd <<<"$line"
  cwd=${cmd[0]}; cmd=("${cmd[@]:1}")
  name=$(basename "${cmd[0]}")${cmd[1]:+_$(basename "${cmd[1]}")}
  local t0=$(date +%s)
  (cd "$cwd" && valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
     --errors-for-leak-kinds=definite,possible --quiet "${cmd[@]}") >"$LOG_DIR/$name.log" 2>&1 ||
    { echo "valgrind: $name ($(( $(date +%s) - t0 ))s):"; tail -n 40 "$LOG_DIR/$name.log"; return 1; }
}
export -f run_one
set +e
tr '\n' '\0' <"$log/commands" | xargs -0 -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
rc=$?
set -e
echo "valgrind: the run took $(( $(date +%s) - start ))s"
if [ $rc -ne 0 ]; then echo "valgrind: memcheck found errors"; exit 1; fi
echo "valgrind: memcheck clean"
