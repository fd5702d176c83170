#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (preset fuzz: clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer, heap hooks) and runs them, starting from the seed corpora in
# fuzz/corpus/<target>/. New inputs go to build/fuzz/corpus/<target>/ and findings to
# build/fuzz/findings/, so the seeds in the repository stay as they are.
#
# Usage: scripts/fuzz.sh [--short] [TARGET] [SECONDS]
#   TARGET   blob, textlist, ops or zostring (default: every target, one after the other)
#   SECONDS  run time per target (default 60; with --short 25, so all four stay under 3 min)
# Exits non-zero when a target reports a finding (or cannot be built).
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(blob textlist ops zostring)
short=0
if [ "${1:-}" = "--short" ]; then short=1; shift; fi
targets=("${all_targets[@]}")
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
  [[ " ${all_targets[*]} " == *" $1 "* ]] || { echo "fuzz: unknown target $1 (${all_targets[*]})" >&2; exit 2; }
  targets=("$1"); shift
fi
if [ $# -gt 0 ]; then seconds=$1; elif [ $short -eq 1 ]; then seconds=25; else seconds=60; fi
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz: SECONDS must be a number" >&2; exit 2; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j 8 \
         $(printf -- '--target zfuzz_%s ' "${targets[@]}"); } >"$log" 2>&1; then
  cat "$log"; echo "fuzz: build FAILED" >&2; exit 1
fi

bin=build/fuzz/bin
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for t in "${targets[@]}"; do
  work=build/fuzz/corpus/$t findings=build/fuzz/findings
  mkdir -p "$work" "$findings"
  echo "=== $t: ${seconds}s"
  set +e
  "$bin/zfuzz_$t" -max_total_time="$seconds" -max_len=1024 -rss_limit_mb=2048 -timeout=20 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$work" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  if [ $rc -ne 0 ]; then
    grep -E 'zfuzz:|ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -n 20
    echo "=== $t: FINDING (exit $rc) after ${execs:-?} executions"
    failed+=("$t")
  else
    echo "=== $t: ${execs:-?} executions, $cov, no finding"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (inputs in build/fuzz/findings/)"
  exit 1
fi
echo "fuzz: no finding (${targets[*]})"
