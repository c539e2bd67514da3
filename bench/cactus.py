#!/usr/bin/env python3
"""Draws a cactus plot of benchmark runs written by scripts/bench.sh: for
each setting, the models it decides (x) against the wall seconds the k-th
fastest of them took (y, log scale), so that a line further right decides
more and a line lower decides faster. A setting is a mode of a CSV file; a
label may be given as LABEL=FILE. With repeated runs (bench.sh --repeat), a
model counts with the median of its runs, an undecided run counting as
endless: decided in more than half of its runs, or not at all. A verdict
that bench.sh marked WRONG does not count as decided.

Without a CSV it draws the newest bench-*.csv under --results (by
modification time). When there is none yet it first runs the quick
benchmark (scripts/bench.sh --quick, with --kestrel BIN; the BENCH_*
variables of bench.sh apply), unless --no-bench is given: then it says so
and exits 2.

Times are drawn as written: bench.sh writes seconds to 0.0001 s (CSVs of
older runs to 0.01 s). A time written as 0 lies below half the resolution of
its file and is drawn there (0.00005 s, or 0.005 s for the older files).

usage: bench/cactus.py [--out PNG] [--models REGEX] [--title T] [--results DIR]
                       [--kestrel BIN] [--no-bench] [[LABEL=]CSV...]
Needs gnuplot (Debian's gnuplot-nox). Prints what it drew. Exit status 0
when it drew, 1 when it drew after a benchmark run that found wrong
verdicts or errors, 2 when it could not draw."""

import argparse
import csv
import datetime
import glob
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DECIDED = ("SAFE", "UNSAFE")


def resolution(text):
    """The step of a number of seconds as written: "0.01" 0.01, "1.2345" 0.0001."""
    return 10.0 ** -len(text.partition(".")[2])


def settings(spec, models):
    """{label: (sorted times of the models decided, models run, resolution,
    wrong verdicts)} for one [LABEL=]CSV argument, a setting per mode."""
    label, _, path = spec.rpartition("=")
    label = label or os.path.splitext(os.path.basename(path))[0]
    runs = {}
    wrong = {}
    step = 0.0
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            if models and not re.search(models, r["model"]):
                continue
            step = max(step, resolution(r["wall_s"]))
            is_wrong = r["verdict"] in DECIDED and r.get("check", "").startswith("WRONG")
            wrong[r["mode"]] = wrong.get(r["mode"], 0) + is_wrong
            t = float(r["wall_s"]) if r["verdict"] in DECIDED and not is_wrong else math.inf
            runs.setdefault(r["mode"], {}).setdefault(r["model"], []).append(t)
    modes = sorted(runs)
    out = {}
    for mode in modes:
        times = sorted(t for t in (statistics.median(ts) for ts in runs[mode].values()) if t != math.inf)
        out[label if len(modes) == 1 else f"{label} {mode}"] = (times, len(runs[mode]), step, wrong[mode])
    return out


def newest_csv(results):
    found = glob.glob(os.path.join(results, "bench-*.csv"))
    return max(found, key=lambda p: (os.path.getmtime(p), p)) if found else None


def run_quick_bench(results, kestrel):
    """Runs scripts/bench.sh --quick into a new CSV under results; returns
    (path, exit status), the path None when it wrote no CSV."""
    os.makedirs(results, exist_ok=True)
    path = os.path.join(results, "bench-" + datetime.datetime.now().strftime("%Y%m%d-%H%M%S") + ".csv")
    cmd = ["bash", os.path.join(ROOT, "scripts", "bench.sh"), "--quick", "--kestrel", kestrel, "--csv", path]
    print("cactus.py: no benchmark CSV yet; running the quick benchmark: " + " ".join(cmd), flush=True)
    status = subprocess.run(cmd).returncode
    return (path if os.path.exists(path) and status in (0, 1) else None), status


def decade_label(e):
    """The tick of 10^e seconds."""
    if e < -3:
        return f"{10.0 ** (e + 3):g} ms"
    if e < 0:
        return f"{10 ** (e + 3)} ms"
    return f"{10 ** e} s"


def draw(lines, out, title, xlabel="models decided", ylabel="wall time (log scale)", key_at="left top"):
    """Draws {label: (sorted times, count, resolution)} into the PNG out,
    the k-th time of a line at x = k."""
    # A time written as 0 is drawn at half the resolution of its file.
    lines = {label: ([max(t, step / 2) for t in times], total)
             for label, (times, total, step, *_) in lines.items()}
    drawn = [t for times, _ in lines.values() for t in times]
    low = math.floor(math.log10(min(drawn))) if drawn else -4
    high = math.ceil(math.log10(max(drawn))) if drawn else 0
    high = max(high, low + 1)
    longest = max((len(t) for t, _ in lines.values()), default=0)
    style = "linespoints" if longest <= 200 else "lines lw 2"
    if os.path.dirname(out):
        os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        plots = []
        for i, (label, (times, total)) in enumerate(lines.items()):
            data = os.path.join(tmp, f"{i}.dat")
            with open(data, "w") as f:
                for k, t in enumerate(times, 1):
                    f.write(f"{k} {t!r}\n")
            key = f"{label}: {len(times)} of {total}".replace('"', "'")
            # An empty file would stop gnuplot; a setting that decided
            # nothing keeps its key with a point off the range.
            plots.append(f"'{data}' using 1:2 with {style} title \"{key}\"" if times else
                         f"1/0 with {style} title \"{key}\"")
        tics = ", ".join(f'"{decade_label(e)}" {10.0 ** e!r}' for e in range(low, high + 1))
        script = "\n".join([
            "set terminal pngcairo size 900,600",
            f"set output '{out}'",
            f"set title \"{title}\"",
            f"set xlabel '{xlabel}'",
            f"set ylabel '{ylabel}'",
            "set logscale y",
            f"set yrange [{10.0 ** low!r}:{10.0 ** high!r}]",
            f"set ytics ({tics})",
            "set mytics 10",
            # Room right of the longest line, so that its last point is not
            # drawn on the border.
            f"set xrange [0:{max(2, math.ceil(longest * 1.04))}]",
            f"set key {key_at}",
            "set grid ytics mytics xtics",
            "plot " + ", ".join(plots),
        ])
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    ap = argparse.ArgumentParser(description="cactus plot of bench.sh CSVs")
    ap.add_argument("csv", nargs="*", help="[LABEL=]FILE.csv (default: the newest under --results)")
    ap.add_argument("--out", default="cactus.png")
    ap.add_argument("--models", default="", help="only models whose name matches this regular expression")
    ap.add_argument("--title", default="models decided against wall time")
    ap.add_argument("--results", default=os.path.join(ROOT, "bench", "results"),
                    help="where to look for the newest bench-*.csv when no CSV is named")
    ap.add_argument("--kestrel", default=os.path.join(ROOT, "build", "kestrel"),
                    help="the binary the quick benchmark runs when there is no CSV yet")
    ap.add_argument("--no-bench", action="store_true", help="never run the benchmark: without a CSV, stop")
    args = ap.parse_args()
    if shutil.which("gnuplot") is None:
        print("cactus.py: gnuplot is missing (Debian: gnuplot-nox; scripts/install-deps.sh installs it)",
              file=sys.stderr)
        return 2
    specs = args.csv
    bench_status = 0
    if not specs:
        path = newest_csv(args.results)
        if path is None and args.no_bench:
            print(f"cactus.py: no benchmark CSV yet (no bench-*.csv in {args.results}); run `make bench` or "
                  "`make bench-plot` (which runs the quick benchmark first), or name a CSV", file=sys.stderr)
            return 2
        if path is None:
            path, bench_status = run_quick_bench(args.results, args.kestrel)
            if path is None:
                print(f"cactus.py: the quick benchmark wrote no CSV (exit status {bench_status})", file=sys.stderr)
                return 2
        else:
            print(f"cactus.py: the newest CSV: {path}")
        specs = [path]
    lines = {}
    for spec in specs:
        lines.update(settings(spec, args.models))
    if not lines:
        print("cactus.py: no runs" + (f" of models matching '{args.models}'" if args.models else ""),
              file=sys.stderr)
        return 2
    for label, (times, total, _, wrong) in lines.items():
        spread = f", fastest {times[0]:.4f} s, median {statistics.median(times):.4f} s, slowest {times[-1]:.4f} s" \
            if times else ""
        note = f" ({wrong} wrong verdict{'s' if wrong > 1 else ''} not counted)" if wrong else ""
        print(f"{label}: {len(times)} of {total} decided{note}, total {sum(times):.4f} s{spread}")
    draw(lines, args.out, args.title)
    print(f"plot: {args.out}")
    if bench_status:
        print(f"cactus.py: the benchmark run found wrong verdicts or errors (exit status {bench_status})",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
