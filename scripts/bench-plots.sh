#!/usr/bin/env bash
# Draws the benchmarks' costs as pictures: for each benchmark program's JSON results, a few
# SVGs of time against n, on log-log axes, one line per benchmark (the library's and its
# baselines' side by side), each picture of one unit and at most eight lines
# (scripts/bench-series.py says how they are grouped).
#
#   scripts/bench-plots.sh [--run [--quick]] BUILD_DIR [OUT_DIR [FALLBACK]]
#
#   --run     first runs every bench_* program of BUILD_DIR/bin, writing
#             BUILD_DIR/bench-results/<program>.json (--quick: n up to 10^5 and a short
#             minimum time each, enough for a picture, not for figures to quote)
#   OUT_DIR   where the pictures go (default BUILD_DIR/bench-plots): bench_<family>.svg and
#             bench_<family>-<k>.svg, plots.txt (one line each: its name, a tab, its
#             caption) and measured.txt (the CPUs and date the results name)
#   FALLBACK  results to draw when BUILD_DIR has none (the docs build names the measured
#             results committed in docs/bench-results/)
#
# The time is ns per item (10^9 / items_per_second) where a benchmark counts items, else ns
# per iteration (one operation, or one pass over all n elements: never both in one picture);
# n is the benchmark's last argument (the x axis says threads for a threaded benchmark). Without results or without gnuplot it says what is missing
# and makes no picture (exit status 0), so a docs build carries on without them.
set -euo pipefail

run=0 quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --run) run=1; shift ;;
    --quick) quick=1; shift ;;
    -*) echo "usage: $0 [--run [--quick]] BUILD_DIR [OUT_DIR]" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--run [--quick]] BUILD_DIR [OUT_DIR]" >&2; exit 2; }
build=$1
out=${2:-$build/bench-plots}
fallback=${3:-}
results=$build/bench-results

if [ $run -eq 1 ]; then
  mkdir -p "$results"
  shopt -s nullglob
  programs=("$build"/bin/bench_*)
  [ ${#programs[@]} -gt 0 ] || { echo "bench-plots: no bench_* programs in $build/bin" >&2; exit 1; }
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    options=(--benchmark_format=json "--benchmark_out=$results/$name.json" --benchmark_out_format=json)
    # n up to 10^5 (six digits at most) or a number of threads, a short time each.
    [ $quick -eq 0 ] ||
      options+=(--benchmark_min_time=0.01 '--benchmark_filter=/([0-9]{1,6}|threads:[0-9]+)$')
    echo "bench-plots: running $name"
    "$program" "${options[@]}" > /dev/null
  done
fi

mkdir -p "$out"
rm -f "$out"/bench_*.svg "$out/plots.txt" "$out/measured.txt"
shopt -s nullglob
files=("$results"/bench_*.json)
[ ${#files[@]} -gt 0 ] || [ -z "$fallback" ] || files=("$fallback"/bench_*.json)
if [ ${#files[@]} -eq 0 ]; then
  echo "bench-plots: no benchmark results in $results (run with --run); no plots made"
  exit 0
fi
if ! command -v gnuplot > /dev/null; then
  echo "bench-plots: gnuplot not found (Debian package gnuplot-nox); no plots made"
  exit 0
fi
if ! command -v python3 > /dev/null; then
  echo "bench-plots: python3 not found (Debian package python3); no plots made"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for file in "${files[@]}"; do
  family=$(basename "$file" .json)
  python3 "$(dirname "$0")/bench-series.py" "$file" "$work" "$out" > "$work/$family.list" || {
    echo "bench-plots: cannot read $file; skipped" >&2
    continue
  }
  while IFS=$'\t' read -r svg caption; do
    gnuplot "$work/${svg%.svg}.gp"
    printf '%s\t%s\n' "$svg" "$caption" >> "$out/plots.txt"
    echo "bench-plots: $out/$svg"
  done < "$work/$family.list"
done
python3 "$(dirname "$0")/bench-series.py" --context "${files[0]}" > "$out/measured.txt"
