#!/usr/bin/env bash
# Builds the library and runs its whole test suite on every target, or on the targets named:
#
#   scripts/test-all.sh [--valgrind] [TARGET...]
#
# A target is a workflow preset of CMakePresets.json (the release-* ones aside): configure,
# build, test. Its test preset runs the test programs and the checks its configure preset
# names in ZOLISTA_CHECKS (tests/checks.cmake: consumer, docs, release, deb, abi, fuzz), every
# one a CTest test. --valgrind then runs the <target>-valgrind test preset of each target that
# has one (linux-x64, linux-x86: every test program under memcheck).
#
# It first has scripts/install-deps.sh check the packages of the targets named (run as root
# that installs what is missing; otherwise it names it and stops). Each target prints CTest's
# summary; the closing line is the total of CTest's counts, a target whose configure or build
# failed counted as one failure. The exit status is 0 only when everything passed.
# TEST_ALL_JOBS=N limits the parallel jobs (default: every processor): CTest runs N tests at
# once and every build uses N jobs. Logs: build/test-all/<target>.log.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

usage() {
  sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0" >&2
  exit 2
}

mapfile -t all_targets < <(cmake --workflow --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p' |
                           grep -v '^release-')
valgrind=0 targets=()
for arg in "$@"; do
  case $arg in
    --valgrind) valgrind=1 ;;
    -h | --help) usage ;;
    -*) echo "test-all: unknown option $arg" >&2; usage ;;
    *)
      [[ " ${all_targets[*]} " == *" $arg "* ]] || { echo "test-all: unknown target $arg" >&2; usage; }
      [[ " ${targets[*]} " == *" $arg "* ]] || targets+=("$arg")
      ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

deps=("${targets[@]}")
[ $valgrind -eq 0 ] || deps+=(valgrind)
bash scripts/install-deps.sh "${deps[@]}" || exit 1

jobs=${TEST_ALL_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs
logs=build/test-all
mkdir -p "$logs"
passed=0 failed=0 skipped=0 failures=()

# Runs a workflow or test preset ($1 --workflow or --test, $2 its name) with its output in
# build/test-all/$2.log, and prints CTest's summary of it.
run_preset() {
  local kind=$1 name=$2 log=$logs/$2.log start rc counts f n s
  start=$(date +%s)
  if [ "$kind" = --workflow ]; then
    cmake --workflow --preset "$name" >"$log" 2>&1
  else
    ctest --preset "$name" >"$log" 2>&1
  fi
  rc=$?
  echo "=== $name ($(($(date +%s) - start)) s, log $log)"
  # CTest's own lines: the count, the tests that failed or did not run, the total time.
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log")
  if [ -z "$counts" ]; then
    tail -n 40 "$log" | sed 's/^/    | /'
    echo "$name: no tests ran (configure or build failed, exit status $rc)"
    failed=$((failed + 1)) failures+=("$name (build)")
    return
  fi
  sed -n '/^[0-9]*% tests passed/p; /^The following tests \(FAILED\|did not run\):/,/^$/p;
          /^Total Test time/p' "$log"
  read -r f n <<<"$counts"
  # CTest counts a skipped test among the passed ones; the total tells them apart.
  s=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -cE '\((Skipped|Disabled)\)$')
  passed=$((passed + n - f - s)) failed=$((failed + f)) skipped=$((skipped + s))
  [ "$f" -eq 0 ] && [ $rc -eq 0 ] || failures+=("$name")
  [ "$f" -eq 0 ] || echo "(one test again: ctest --preset $name -R NAME --output-on-failure)"
}

test_presets=$(ctest --list-presets 2>/dev/null)
start=$(date +%s)
for t in "${targets[@]}"; do
  # The wine server and prefix, made once before any win program runs and outside any pipe:
  # a first wine process inside a pipe can hang, and every test then starts in well under a
  # second instead of several.
  if [[ $t == win* ]] && [ -z "${WINEDEBUG:-}" ]; then
    export WINEDEBUG=-all
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wineboot -i </dev/null >/dev/null 2>&1 || true
  fi
  run_preset --workflow "$t"
  if [ $valgrind -eq 1 ] && [[ $test_presets == *"\"$t-valgrind\""* ]]; then
    run_preset --test "$t-valgrind"
  fi
done

echo
echo "=== all: $(($(date +%s) - start)) s, $jobs jobs, logs in $logs/"
[ ${#failures[@]} -eq 0 ] || echo "test-all: FAILED: ${failures[*]}"
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ ${#failures[@]} -eq 0 ]
