#!/usr/bin/env bash
# Runs every test program of a preset under valgrind memcheck: builds the preset when needed,
# takes the test commands from CTest and runs each program once (a GoogleTest program that
# CTest runs case by case runs whole, without its filter), several at a time. Any memcheck
# error or definite / possible leak fails the run. The 32-bit run needs libc6-dbg:i386.
#
# Usage: scripts/valgrind.sh <preset> [JOBS]     preset: linux-x64 or linux-x86; JOBS default 8
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-}
jobs=${2:-8}
case "$preset" in
  linux-x64 | linux-x86) ;;
  *) echo "usage: scripts/valgrind.sh linux-x64|linux-x86 [JOBS]" >&2; exit 2 ;;
esac
command -v valgrind >/dev/null || { echo "valgrind: valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
if [ "$preset" = linux-x86 ] && ! dpkg-query -W -f='${Status}' libc6-dbg:i386 2>/dev/null | grep -q 'ok installed'; then
  echo "valgrind: the 32-bit run needs libc6-dbg:i386 (dpkg --add-architecture i386; apt-get install libc6-dbg:i386)" >&2
  exit 1
fi

build=build/$preset
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j 8; } >"$log/build" 2>&1; then
  cat "$log/build"; echo "valgrind: build of $preset FAILED" >&2; exit 1
fi

# One line per program to run: working directory, then the command, tab-separated.
ctest --preset "$preset" --show-only=json-v1 >"$log/tests.json"
python3 - "$log/tests.json" "$(cd "$build" && pwd)" >"$log/commands" <<'PY'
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
echo "valgrind: $count programs of $preset, $jobs at a time"
start=$(date +%s)
export LOG_DIR=$log
run_one() {
  local line=$1 cwd cmd name
  IFS=$'\t' read -r -a cmd <<<"$line"
  cwd=${cmd[0]}; cmd=("${cmd[@]:1}")
  name=$(basename "${cmd[0]}")${cmd[1]:+_$(basename "${cmd[1]}")}
  local t0=$(date +%s)
  if (cd "$cwd" && valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
        --errors-for-leak-kinds=definite,possible --quiet "${cmd[@]}") >"$LOG_DIR/$name.log" 2>&1; then
    echo "  ok    $name ($(( $(date +%s) - t0 ))s)"
  else
    echo "  FAIL  $name ($(( $(date +%s) - t0 ))s)"
    tail -n 40 "$LOG_DIR/$name.log"
    return 1
  fi
}
export -f run_one
set +e
tr '\n' '\0' <"$log/commands" | xargs -0 -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
rc=$?
set -e
echo "valgrind: $preset took $(( $(date +%s) - start ))s"
if [ $rc -ne 0 ]; then echo "valgrind: memcheck found errors on $preset"; exit 1; fi
echo "valgrind: memcheck clean on $preset"
