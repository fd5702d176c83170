#!/usr/bin/env python3
"""Turns one Google Benchmark JSON file into gnuplot data: one series per benchmark name (all
but its last argument), points (n, ns per item, or per iteration where items are not counted). Writes PREFIX.<i>.dat files and prints
the gnuplot 'plot' command. With --context, prints the machine and date of the results."""
import json
import sys

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def per_item(bench):
    """ns per item where the benchmark counts items, else ns per iteration."""
    if bench.get("items_per_second"):
        return 1e9 / bench["items_per_second"]
    return bench["real_time"] * SCALE[bench["time_unit"]]


def main(argv):
    if argv[1] == "--context":
        context = json.load(open(argv[2]))["context"]
        print("%s, %d CPUs at %d MHz, %s" % (context.get("host_name", "?"), context.get("num_cpus", 0),
                                            context.get("mhz_per_cpu", 0), context.get("date", "?")))
        return 0
    data = json.load(open(argv[1]))
    series = {}
    for bench in data["benchmarks"]:
        if bench.get("run_type") == "aggregate" or "/" not in bench["name"]:
            continue
        parts = bench["name"].split("/")
        try:
            n = float(parts[-1].replace("threads:", ""))
        except ValueError:
            continue
        series.setdefault("/".join(parts[:-1]), []).append((n, per_item(bench)))
    plots = []
    for i, (name, points) in enumerate(sorted(series.items())):
        if len(points) < 2:
            continue
        path = "%s.%d.dat" % (argv[2], i)
        with open(path, "w") as out:
            for n, t in sorted(points):
                out.write("%g %g\n" % (n, t))
        # Baselines (the standard library's, Abseil's) dashed, the library's own solid.
        dashed = any(word in name for word in ("Std", "Absl", "Baseline"))
        plots.append("'%s' using 1:2 with linespoints dashtype %d title '%s'"
                     % (path, 2 if dashed else 1, name.replace("_", "\\_")))
    if plots:
        print("plot " + ", \\\n     ".join(plots))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
