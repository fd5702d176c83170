#!/usr/bin/env bash
# The Costs page's plots: a quick run of the build's benchmarks, then the docs again, and one
# picture per benchmark program on the page.
#
#   tests/docs_plots.sh BUILD_DIR
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$1
cd "$(dirname "$0")/.." || exit 2
programs=("$build"/bin/bench_*)
[ -e "${programs[0]}" ] || { echo "docs-plots: no bench_* programs in $build/bin"; exit 1; }
bash scripts/bench-plots.sh --run --quick "$build" && cmake --build "$build" --target docs || exit 1
for program in "${programs[@]}"; do
  name=$(basename "$program")
  [ -s "$build/docs/html/$name.svg" ] || { echo "docs-plots: no plot $name.svg"; exit 1; }
  grep -q "$name.svg" "$build/docs/html/guide_costs.html" ||
    { echo "docs-plots: the Costs page does not show $name.svg"; exit 1; }
done
echo "docs-plots: ${#programs[@]} plots on the Costs page"
