#!/usr/bin/env python3
"""Turns one Google Benchmark JSON file into gnuplot scripts, a few readable plots per family:

    bench-series.py RESULTS.json WORK_DIR OUT_DIR    writes WORK_DIR/<plot>.gp (and its data)
                                                     drawing OUT_DIR/<plot>.svg, and prints
                                                     "<plot>.svg<TAB><caption>" per plot
    bench-series.py --context RESULTS.json           prints the CPUs and date of the results

A series is a benchmark name without its last argument; its points are (n, time). Each plot
holds one unit only:
    ns per item           benchmarks that count items (10^9 / items_per_second)
    ns per operation      per-iteration times of benchmarks declared O(1) or O(log n) (one
                          lookup, one append), and of threaded ones
    ns per pass           per-iteration times of benchmarks declared O(n) or more: one call
                          builds, reads, copies or walks all n elements
(a benchmark that declares no complexity counts as a pass when its time grows at least like
sqrt(n))
and a plot holds at most MAX_SERIES series, a workload's (its library benchmark and the
baselines named after it) kept together. The x axis is the number of elements, or of threads
for threaded benchmarks."""
import json
import math
import os
import re
import sys

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
MAX_SERIES = 8
BASELINE = re.compile(r"Std|Absl|Baseline")
IMPLS = re.compile(r"_(Zolista|Library|Std|AbslBtree|AbslFlatHash)$")
UNITS = {
    "item": "ns per item",
    "op": "ns per operation",
    "pass": "ns per pass over all n elements",
}


def declared_growth(data):
    """{series name: the complexity its benchmark declares (Complexity(): "(1)", "lgN", "N"...)}."""
    return {bench["run_name"]: bench["big_o"] for bench in data["benchmarks"]
            if bench.get("aggregate_name") == "BigO" and "big_o" in bench}


def series_of(data):
    """{series name: ([(n, ns)], counts items, threaded)} of the iteration runs."""
    series = {}
    for bench in data["benchmarks"]:
        if bench.get("run_type") == "aggregate" or "/" not in bench["name"]:
            continue
        parts = bench["name"].split("/")
        threaded = parts[-1].startswith("threads:")
        try:
            n = float(parts[-1].replace("threads:", ""))
        except ValueError:
            continue
        if n <= 0:  # no place on a log axis
            continue
        name = "/".join(p for p in parts[:-1] if p != "real_time")
        if bench.get("items_per_second"):
            t, items = 1e9 / bench["items_per_second"], True
        else:
            t, items = bench["real_time"] * SCALE[bench["time_unit"]], False
        points, _, _ = series.setdefault(name, ([], items, threaded))
        points.append((n, t))
    return {k: v for k, v in series.items() if len(v[0]) >= 2}


def unit_of(points, items, threaded, growth):
    """One operation, or one pass over all n elements: the complexity the benchmark declares
    tells (constant or logarithmic: an operation); without one, times growing at least like
    sqrt(n) are passes."""
    if items:
        return "item"
    if threaded:  # each thread's iterations: one operation each
        return "op"
    if growth:
        return "op" if growth in ("(1)", "lgN") else "pass"
    points = sorted(points)
    (n0, t0), (n1, t1) = points[0], points[-1]
    if n0 <= 0 or n1 <= n0 or t0 <= 0 or t1 <= 0:
        return "op"
    slope = math.log(t1 / t0) / math.log(n1 / n0)
    return "pass" if slope >= 0.5 else "op"


# Baselines whose names (once Std and the container's name are cut off) do not say the
# operation they stand beside, by family.
ALIASES = {
    "bench_dllist": {"PushPopBack": "AppendRemove", "PushPopFront": "PrependRemove",
                     "InsertEraseMiddle": "InsertRemoveMiddle", "Size": "GetLength",
                     "FillClear": "FillRemoveAll"},
    "bench_strlist": {"Find": "IsMemberQuickLookup", "Insert": "SortedListInsert",
                      "IndexLoop": "GetTextIndex"},
    "bench_strlistpair": {"Find": "GetValue", "ListFind": "GetValue", "Walk": "GetValueAtSequential",
                          "Assign": "SetValuePresent", "ListErase": "DeleteSlotsHalf",
                          "AddTextBlob": "Read"},
}


def workload_of(name, family=""):
    """The operation a series measures: BM_Op/Case and its baseline BM_StdOp alike; the
    side-by-side BM_Family_Op_Impl runs (their own inputs) as "Op beside peers"."""
    word = re.sub(r"^BM_", "", name.split("/")[0])
    if IMPLS.search(word) and "_" in IMPLS.sub("", word):
        return IMPLS.sub("", word).split("_", 1)[1] + " beside peers"
    word = IMPLS.sub("", word)
    word = re.sub(r"^(Std|Absl)(Map|List|Vector|Set|Multimap)?(?=[A-Z])", "", word)
    if "_" in word:  # Map_Op, IdList_Op
        word = word.split("_", 1)[1]
    return ALIASES.get(family, {}).get(word, word)


def plan(series, growth, family):
    """[(unit, threaded, [series names])]: plots of one unit, at most MAX_SERIES each."""
    groups = {}
    for name, (points, items, threaded) in series.items():
        key = (unit_of(points, items, threaded, growth.get(name)), threaded)
        groups.setdefault(key, {}).setdefault(workload_of(name, family), []).append(name)
    plots = []
    for (unit, threaded), workloads in sorted(groups.items()):
        current = []
        for workload in sorted(workloads):
            names = sorted(workloads[workload], key=lambda s: (bool(BASELINE.search(s)), s))
            if current and len(current) + len(names) > MAX_SERIES:
                plots.append((unit, threaded, current))
                current = []
            while len(names) > MAX_SERIES:
                plots.append((unit, threaded, names[:MAX_SERIES]))
                names = names[MAX_SERIES:]
            current += names
        if current:
            plots.append((unit, threaded, current))
    return plots


def gnuplot_text(text):
    return text.replace("_", "\\_").replace("'", "")


def main(argv):
    if len(argv) == 3 and argv[1] == "--context":
        context = json.load(open(argv[2]))["context"]
        # The machine's name stays out: the pictures ship in every copy of the docs.
        print("%d CPUs at %d MHz, %s" % (context.get("num_cpus", 0),
                                         context.get("mhz_per_cpu", 0),
                                         context.get("date", "?")[:10]))
        return 0
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    results, work, out = argv[1:]
    family = os.path.basename(results)[: -len(".json")]
    data = json.load(open(results))
    series = series_of(data)
    for k, (unit, threaded, names) in enumerate(plan(series, declared_growth(data), family)):
        plot = family if k == 0 else "%s-%d" % (family, k + 1)
        lines = []
        for i, name in enumerate(names):
            path = os.path.join(work, "%s.%d.dat" % (plot, i))
            with open(path, "w") as data:
                for n, t in sorted(series[name][0]):
                    data.write("%g %g\n" % (n, t))
            # Baselines dashed with open points, the library's own solid with filled ones,
            # both thick enough to tell apart when the page scales the picture down.
            baseline = bool(BASELINE.search(name))
            lines.append("'%s' using 1:2 with linespoints linecolor %d linewidth %s "
                         "dashtype %s pointtype %d pointsize 1.2 title '%s'"
                         % (path, i + 1, "2" if baseline else "2.5",
                            "(12,8)" if baseline else "solid", 6 if baseline else 7,
                            gnuplot_text(name)))
        workloads = sorted({workload_of(name, family) for name in names})
        short = family[len("bench_"):]
        caption = "%s: %s (%s)" % (short, ", ".join(workloads), UNITS[unit])
        with open(os.path.join(work, plot + ".gp"), "w") as script:
            script.write("set terminal svg size 900,640 dynamic font 'sans,13'\n")
            script.write("set output '%s'\n" % os.path.join(out, plot + ".svg"))
            script.write("set logscale xy; set grid; set key below maxcols 2\n")
            script.write("set format x '%g'; set format y '%g'\n")
            script.write("set xlabel '%s'\n" % ("threads" if threaded else "n (elements)"))
            script.write("set ylabel '%s'\n" % UNITS[unit])
            script.write("set title '%s'\n" % gnuplot_text(caption))
            script.write("plot " + ", \\\n     ".join(lines) + "\n")
        print("%s.svg\t%s" % (plot, caption))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
