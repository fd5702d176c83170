#!/usr/bin/env bash
# Builds the library and runs its whole test suite on every target, or on the targets named:
#
#   scripts/test-all.sh [--valgrind] [TARGET...]
#
#   linux-x64       g++; also the consumer projects, the API reference (docs), the release
#                   tarball built twice and compared, the Debian packages (built twice:
#                   lintian and reproducibility) and the ABI check
#   linux-x64-asan  the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   linux-x64-tsan  clang under ThreadSanitizer: the threaded test program only
#   linux-x86       g++ -m32; also the ABI check
#   win32           i686 mingw-w64 cross build, tests under wine; the release SDK twice
#   win64           x86-64 mingw-w64 cross build, tests under wine; the release SDK twice
#   --valgrind      also runs the test programs of linux-x64 and linux-x86 under memcheck
#
# With no target it runs all six, then (with linux-x64) the short fuzz runs. It first has
# scripts/install-deps.sh check the packages of the targets and steps asked for: run as root
# that says what it will install, then installs it; otherwise it names what is missing and
# stops. Every GoogleTest case is one CTest test. A build that fails is reported as a failed
# build; the closing line counts the test cases, and each consumer, fuzz and valgrind run as
# one check. The exit status is 0 only when everything passed.
# TEST_ALL_JOBS=N limits the parallel jobs (default: every processor). Logs: build/test-all/.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

# ---------------------------------------------------------------------------------------
# The targets and their steps in order (scripts/install-deps.sh holds their packages).

all_targets=(linux-x64 linux-x64-asan linux-x64-tsan linux-x86 win32 win64)
declare -A target_steps=(
  [linux-x64]="build test consumer docs release deb abi"
  [linux-x64-asan]="build test"
  [linux-x64-tsan]="build test"
  [linux-x86]="build test abi"
  [win32]="wine build test consumer release"
  [win64]="wine build test consumer release"
)
# Extra ctest options of a target. Under wine, a test program now and then fails to start
# while many others start beside it (it ends at once, with no output); such a case is run
# once more, so that only a case that fails twice counts as failed.
declare -A target_ctest_options=(
  [win32]="--repeat until-pass:2"
  [win64]="--repeat until-pass:2"
)
valgrind_targets=" linux-x64 linux-x86 "  # --valgrind adds a step to these

consumer_script=tests/consumer/run.sh
deb_script=scripts/build-deb.sh
abi_script=scripts/check-abi.sh
release_test_script=tests/release/run.sh
declare -A abi_arch=([linux-x64]=x86_64 [linux-x86]=i386)
reproducible_script=scripts/check-reproducible.sh
# The release preset each target's release step builds twice and compares.
declare -A release_presets=(
  [linux-x64]=release-linux
  [win32]=release-win32
  [win64]=release-win64
)
fuzz_script=scripts/fuzz.sh
valgrind_script=scripts/valgrind.sh

usage() {
  sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0" >&2
  exit 2
}

# ---------------------------------------------------------------------------------------
# Arguments

valgrind=0 targets=()
for arg in "$@"; do
  case $arg in
    --valgrind) valgrind=1 ;;
    -h | --help) usage ;;
    -*) echo "test-all: unknown option $arg" >&2; usage ;;
    *)
      [ -n "${target_steps[$arg]+set}" ] || { echo "test-all: unknown target $arg" >&2; usage; }
      [[ " ${targets[*]} " == *" $arg "* ]] || targets+=("$arg")
      ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

selected() { [[ " ${targets[*]} " == *" $1 "* ]]; }

run_fuzz=0
selected linux-x64 && run_fuzz=1

for t in "${targets[@]}"; do
  steps=${target_steps[$t]}
  if [ $valgrind -eq 1 ] && [[ $valgrind_targets == *" $t "* ]]; then
    steps+=" valgrind"
  fi
  target_steps[$t]=$steps
done

# ---------------------------------------------------------------------------------------
# Packages: only those of the targets and steps that run.

deps=("${targets[@]}")
[[ " ${target_steps[*]} " != *" valgrind "* ]] || deps+=(valgrind)
[ $run_fuzz -eq 0 ] || deps+=(fuzz)
bash scripts/install-deps.sh "${deps[@]}" || exit 1

# ---------------------------------------------------------------------------------------
# Steps. A step that builds answers non-zero when it fails, which ends its target; a check
# records its result and lets the target go on.

jobs=${TEST_ALL_JOBS:-$(nproc)}
logs=build/test-all
mkdir -p "$logs"
passed=0 failed=0 skipped=0
failed_builds=() failed_checks=() skipped_cases=() summary=()

# Runs a command with its output in a log file; prints the log's end when it fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then
    tail -n 80 "$log" | sed 's/^/    | /'
    echo "    (whole log: $log)"
  fi
  return $rc
}

elapsed() { echo "$(($(date +%s) - $1)) s"; }

check_passed() { passed=$((passed + 1)); echo "--- $1: passed ($2)"; }
check_failed() {
  failed=$((failed + 1)) failed_checks+=("$1")
  echo "--- $1: FAILED ($2)"
}

# The wine server and prefix, made once before any win program runs and outside any pipe:
# a first wine process inside a pipe can hang, and every test then starts in well under a
# second instead of several.
wine_started=0
step_wine() {
  [ $wine_started -eq 0 ] || return 0
  local start
  start=$(date +%s)
  export WINEDEBUG=-all
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wine_started=1
  echo "--- wine: server and prefix ready ($(elapsed "$start"))"
}

configure_and_build() { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; }

step_build() {
  local t=$1 start
  start=$(date +%s)
  if logged "$logs/$t.build.log" configure_and_build "$t"; then
    echo "--- $t build: ok ($(elapsed "$start"))"
  else
    failed_builds+=("$t")
    echo "--- $t build: FAILED ($(elapsed "$start")); its tests did not run"
    summary+=("$t: build FAILED")
    return 1
  fi
}

# Counts the cases of ctest's JUnit file: "passed failed skipped", and writes the names of
# the failed and skipped cases to the two files given. A case CTest could not start counts
# as failed; one skipped by GoogleTest (GTEST_SKIP) or disabled counts as skipped.
count_junit() {
  awk -v failed_list="$2" -v skipped_list="$3" '
    function settle() { if (pending) { failed++; print name > failed_list } pending = 0 }
    /^[ \t]*<testcase / {
      settle()
      name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
      if ($0 ~ / status="run"/) passed++
      else if ($0 ~ / status="disabled"/) { skipped++; print name > skipped_list }
      else if ($0 ~ / status="notrun"/) pending = 1
      else { failed++; print name > failed_list }
      next
    }
    pending && /<skipped message="SKIP_/ { skipped++; print name > skipped_list; pending = 0; next }
    pending { settle() }
    END { settle(); print passed + 0, failed + 0, skipped + 0 }
  ' "$1"
}

# The output of every failed case in ctest's JUnit file, the first lines of each.
failed_output() {
  awk '
    /^[ \t]*<testcase / {
      show = $0 ~ / status="fail"/
      if (show) { name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name); n = 0
                  print "    --- " name }
      next
    }
    show && /<\/testcase>/ { show = 0; next }
    show && ++n <= 60 {
      line = $0
      gsub(/<\/?system-out>|<failure message="|"\/>$/, "", line)
      gsub(/&lt;/, "<", line); gsub(/&gt;/, ">", line); gsub(/&quot;/, "\"", line)
      gsub(/&apos;/, "\047", line); gsub(/&amp;/, "\\&", line)
      print "    | " line
    }
  ' "$1"
}

step_test() {
  local t=$1 start junit log p=0 f=0 s=0 rc
  start=$(date +%s)
  junit=$PWD/build/$t/test-all-junit.xml
  log=$logs/$t.ctest.log
  rm -f "$junit" "$logs/$t.failed" "$logs/$t.skipped"
  : >"$logs/$t.failed"
  : >"$logs/$t.skipped"
  # shellcheck disable=SC2086  # the options are words
  ctest --preset "$t" -j "$jobs" ${target_ctest_options[$t]:-} --output-junit "$junit" >"$log" 2>&1
  rc=$?
  [ ! -s "$junit" ] || read -r p f s < <(count_junit "$junit" "$logs/$t.failed" "$logs/$t.skipped")
  if [ $rc -ne 0 ] && [ "$f" -eq 0 ]; then
    # CTest failed before any case could (e.g. a test program that cannot list its cases).
    echo "$t: ctest exited with $rc before running the cases" >>"$logs/$t.failed"
    f=1
  fi
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  while read -r name; do skipped_cases+=("$t: $name"); done <"$logs/$t.skipped"
  if [ "$f" -gt 0 ]; then
    if grep -q ' status="fail"' "$junit" 2>/dev/null; then
      failed_output "$junit"
    else
      tail -n 40 "$log" | sed 's/^/    | /'
    fi
    echo "    failed:"
    sed 's/^/      /' "$logs/$t.failed"
    echo "    (whole log: $log; one case again: ctest --preset $t -R NAME --output-on-failure)"
    failed_checks+=("$t tests")
  fi
  echo "--- $t tests: $p passed, $f failed, $s skipped ($(elapsed "$start"))"
  summary+=("$t: $p passed, $f failed, $s skipped")
}

# Runs check $1 (a command, its output in log $2) and counts it as passed or failed.
logged_check() {
  local name=$1 log=$2 start
  shift 2
  start=$(date +%s)
  if logged "$log" "$@"; then
    check_passed "$name" "$(elapsed "$start")"
  else
    check_failed "$name" "$(elapsed "$start")"
  fi
}

step_consumer() {
  logged_check "$1 consumer" "$logs/$1.consumer.log" bash "$consumer_script" "$1" "build/$1"
}

step_release() {
  logged_check "$1 release (reproducible)" "$logs/$1.release.log" \
    bash "$reproducible_script" "${release_presets[$1]}"
}

# The API reference, strict: every Doxygen warning fails it.
step_docs() {
  local t=$1 start
  start=$(date +%s)
  if logged "$logs/$t.docs.log" cmake --build --preset "$t" --target docs; then
    echo "--- $t docs: ok ($(elapsed "$start")): build/$t/docs/html/index.html"
  else
    failed_builds+=("$t docs")
    echo "--- $t docs: FAILED ($(elapsed "$start"))"
  fi
  # The Costs page's plots: a quick benchmark run, then the docs again with its pictures.
  [ -n "$(ls "build/$t"/bin/bench_* 2>/dev/null)" ] || return 0
  timed_check "$t docs plots" bash -c '
    scripts/bench-plots.sh --run --quick "$1" &&
      cmake --build "$1" --target docs &&
      for svg in "$1"/bin/bench_*; do
        name=$(basename "$svg")
        [ -s "$1/docs/html/$name.svg" ] || { echo "no plot $name.svg on the Costs page"; exit 1; }
        grep -q "$name.svg" "$1/docs/html/guide_costs.html" ||
          { echo "the Costs page does not show $name.svg"; exit 1; }
      done' plots "build/$t"
}

# Runs a check's command with its output in build/test-all/NAME.log (spaces as dots) and
# records its result: timed_check NAME COMMAND...
timed_check() {
  local name=$1 start
  shift
  start=$(date +%s)
  if logged "$logs/${name// /.}.log" "$@"; then
    check_passed "$name" "$(elapsed "$start")"
  else
    check_failed "$name" "$(elapsed "$start")"
  fi
}

# The Debian packages, built twice from copies in two folders: lintian on them, and the two
# builds byte-identical.
step_deb() {
  timed_check "$1 deb" env "DEB_BUILD_OPTIONS=parallel=$jobs" bash "$deb_script" --reproducible
}

# The release build's ABI against the committed baseline; with linux-x64, also the check's
# own test and the release scripts' (tests/release: a changed layout caught, a corrupt
# baseline refused, a missing tool named).
step_abi() {
  timed_check "$1 abi" env "TEST_ALL_JOBS=$jobs" bash "$abi_script" "${abi_arch[$1]}"
  [ "$1" != linux-x64 ] || timed_check "$1 release-scripts" env "TEST_ALL_JOBS=$jobs" \
    bash "$release_test_script"
}

step_valgrind() {
  logged_check "$1 valgrind" "$logs/$1.valgrind.log" bash "$valgrind_script" "$1"
}

step_fuzz() {
  local start
  start=$(date +%s)
  echo "=== fuzz (short runs)"
  if logged "$logs/fuzz.log" bash "$fuzz_script" --short; then
    check_passed "fuzz" "$(elapsed "$start")"
  else
    check_failed "fuzz" "$(elapsed "$start")"
  fi
}

# ---------------------------------------------------------------------------------------

run_start=$(date +%s)
for t in "${targets[@]}"; do
  echo "=== $t (${target_steps[$t]})"
  target_start=$(date +%s)
  for step in ${target_steps[$t]}; do
    "step_$step" "$t" || break
  done
  echo "=== $t: $(elapsed "$target_start")"
done
[ $run_fuzz -eq 0 ] || step_fuzz

echo
echo "=== summary ($(elapsed "$run_start"), ${jobs} jobs)"
for line in "${summary[@]}"; do echo "  $line"; done
if [ ${#skipped_cases[@]} -gt 0 ]; then
  echo "test-all: skipped cases (each says why in its log):"
  printf '    %s\n' "${skipped_cases[@]}"
fi
[ ${#failed_builds[@]} -eq 0 ] || echo "test-all: FAILED builds: ${failed_builds[*]}"
[ ${#failed_checks[@]} -eq 0 ] || echo "test-all: FAILED: ${failed_checks[*]}"
echo "tests: $passed passed, $failed failed"
[ ${#failed_builds[@]} -eq 0 ] && [ "$failed" -eq 0 ]
