#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (preset fuzz: clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer, heap hooks) and runs them, starting from the seed corpora in
# fuzz/corpus/<target>/. New inputs go to build/fuzz/corpus/<target>/ and findings to
# build/fuzz/findings/, so the seeds in the repository stay as they are.
#
# Usage: scripts/fuzz.sh [--short] [--no-build | --build-only] [TARGET] [SECONDS]
#   TARGET   one of the targets fuzz/CMakeLists.txt names (default: every target built, one
#            after the other, stopping at the first finding)
#   SECONDS  run time per target (default 60; with --short 25)
# The linux-x64 tests run the build (fuzz.build) and each target (fuzz.short.<name>) apart.
# Exits non-zero when a target reports a finding (or cannot be built).
set -euo pipefail
cd "$(dirname "$0")/.."

short=0 build=1 run=1
while [ $# -gt 0 ]; do
  case $1 in
    --short) short=1 ;;
    --no-build) build=0 ;;
    --build-only) run=0 ;;
    *) break ;;
  esac
  shift
done
target=
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then target=$1; shift; fi
if [ $# -gt 0 ]; then seconds=$1; elif [ $short -eq 1 ]; then seconds=25; else seconds=60; fi
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz: SECONDS must be a number" >&2; exit 2; }

bin=build/fuzz/bin
# The libFuzzer targets built in $bin, by name.
built_targets() {
  local f
  for f in "$bin"/zfuzz_*; do
    f=${f##*/zfuzz_}
    [[ $f == replay_* ]] || [ ! -x "$bin/zfuzz_$f" ] || echo "$f"
  done
  return 0
}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ $build -eq 1 ]; then
  if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$log" 2>&1; then
    cat "$log"; echo "fuzz: build FAILED" >&2; exit 1
  fi
  echo "fuzz: built $(built_targets | tr '\n' ' ')"
fi
[ $run -eq 1 ] || exit 0

if [ -n "$target" ]; then
  [ -x "$bin/zfuzz_$target" ] || { echo "fuzz: no target $target in $bin" >&2; exit 2; }
  targets=("$target")
else
  mapfile -t targets < <(built_targets)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  work=build/fuzz/corpus/$t findings=build/fuzz/findings
  mkdir -p "$work" "$findings"
  echo "fuzz: $t for ${seconds}s"
  rc=0
  "$bin/zfuzz_$t" -max_total_time="$seconds" -max_len=1024 -rss_limit_mb=2048 -timeout=20 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$work" "fuzz/corpus/$t" >"$log" 2>&1 ||
    rc=$?
  # libFuzzer's own lines: its statistics and, on a finding, the report and the input kept.
  grep -E '^stat::number_of_executed_units|DONE|zfuzz:|ERROR|runtime error|SUMMARY|Test unit written' \
    "$log" | head -n 20 || true
  [ $rc -eq 0 ] || { echo "fuzz: $t: FINDING (exit $rc; inputs in $findings/)"; exit 1; }
done
