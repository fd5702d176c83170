#!/usr/bin/env bash
# Builds the coverage preset (g++ --coverage, Debug, tests on), runs the test suite and prints
# gcovr's line and branch tables for the library's own sources (src/ only: tests, benchmarks,
# examples, the fuzz targets and the host stand-in are left out), throw branches and the
# branches the compiler can never take excluded, then the line / function / branch summary.
#
# Also left out are the branches g++ adds to four constructs without a branch of their own:
# a new-expression of a library class (its operator new answers null instead of throwing, so
# the compiler tests the block before constructing, and it unwinds a constructor that never
# throws), a delete statement and a dynamic_cast of a pointer (the language's tests for a
# null pointer), and a catch clause (the test of the exception's type: only std::bad_alloc
# reaches these). The preset defines ZOLISTA_COVERAGE, which compiles away the defensive
# branches ZL_NEVER and ZL_ALWAYS mark as impossible, so every branch counted is one an input
# can take.
#
# Usage: scripts/coverage.sh [--no-fuzz] [--details]
#   --no-fuzz   leave the fuzz corpus replays out of the run (the unit tests alone)
#   --details   also list, per file, the functions never called and the lines with branches
#               not taken
set -euo pipefail
cd "$(dirname "$0")/.."

ctest_filter=() details=0
for arg in "$@"; do
  case "$arg" in
    --no-fuzz) ctest_filter=(-E '^fuzz_replay_') ;;
    --details) details=1 ;;
    *) echo "coverage: unknown option $arg" >&2; exit 2 ;;
  esac
done
command -v gcovr >/dev/null || { echo "coverage: gcovr is missing (apt-get install gcovr)" >&2; exit 1; }

build=build/coverage
log=$(mktemp)
json=$(mktemp)
trap 'rm -f "$log" "$json"' EXIT
if ! { cmake --preset coverage && cmake --build --preset coverage -j 8; } >"$log" 2>&1; then
  cat "$log"; echo "coverage: build FAILED" >&2; exit 1
fi
find "$build" -name '*.gcda' -delete
# CMake's compiler probes are compiled with the flags too; they are no part of the report.
find "$build/CMakeFiles" -path '*CompilerId*' -name '*.gcno' -delete
if ! ctest --preset coverage -j 8 "${ctest_filter[@]}" >"$log" 2>&1; then
  cat "$log"; echo "coverage: tests FAILED" >&2; exit 1
fi
tail -n 3 "$log"

compiler_branches='.*\bnew C[A-Za-z]+\b|\s*delete [^;]+;\s*$|.*\bdynamic_cast<[^>]+\*>|\s*\} catch \('
gcov_options=(--root . --object-directory "$build" --filter 'src/'
              --exclude-throw-branches --exclude-unreachable-branches
              --exclude-branches-by-pattern "$compiler_branches")
echo "=== lines"
gcovr "${gcov_options[@]}" --txt
echo "=== branches"
gcovr "${gcov_options[@]}" --txt --branches
echo "=== summary"
gcovr "${gcov_options[@]}" --print-summary --txt "$build/coverage.txt"
echo

if [ $details -eq 1 ]; then
  gcovr "${gcov_options[@]}" --json "$json"
  python3 - "$json" <<'PY'
import json, subprocess, sys
report = json.load(open(sys.argv[1]))
for f in sorted(report["files"], key=lambda f: f["file"]):
    names = [fn["name"] for fn in f.get("functions", []) if fn.get("execution_count", 0) == 0]
    if names:
        names = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                               text=True).stdout.split("\n")[:len(names)]
    branches = []
    for line in f["lines"]:
        missed = [i for i, b in enumerate(line.get("branches", [])) if b["count"] == 0]
        if missed:
            branches.append("%d (%d of %d not taken)" % (line["line_number"], len(missed),
                                                        len(line["branches"])))
    if names or branches:
        print("=== " + f["file"])
        for n in sorted(set(names)):
            print("  function never called: " + n)
        if branches:
            print("  lines with a branch not taken: " + ", ".join(branches))
PY
fi
