#!/usr/bin/env python3
"""Sums up the lines of `reduce-mcc stats` (bench/reduce_stats.sh): per kind
of question, how much of the nets the reductions remove, and per rule on how
many questions it fired and what it removed.

    reduce_stats.py STATS.tsv
"""
import statistics
import sys

RULES = ["dead_transitions", "constant_places", "unread_places", "neutral_transitions",
         "duplicate_transitions", "parallel_places", "post_agglomeration",
         "pre_agglomeration"]


def kind_of(question):
    for k in ("ReachabilityCardinality", "ReachabilityFireability", "UpperBounds", "OneSafe", "QuasiLiveness"):
        if k in question:
            return k
    return "other"


def main():
    rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
    by_kind = {}
    for r in rows:
        by_kind.setdefault(kind_of(r[1]), []).append(r)
    for kind, rs in sorted(by_kind.items()):
        print(f"== {kind}: {len(rs)} questions on {len({r[0] for r in rs})} nets")
        keep = {"places": [], "transitions": [], "arcs": []}
        for r in rs:
            p0, t0, a0, p1, t1, a1 = (int(x) for x in r[2:8])
            keep["places"].append(p1 / p0 if p0 else 1)
            keep["transitions"].append(t1 / t0 if t0 else 1)
            keep["arcs"].append(a1 / a0 if a0 else 1)
        for what, fr in keep.items():
            print(f"   {what} kept: median {statistics.median(fr):.1%}, mean {statistics.mean(fr):.1%}, "
                  f"questions with a reduction {sum(f < 1 for f in fr)}")
        total = [sum(int(r[i]) for r in rs) for i in range(2, 8)]
        print(f"   summed: places {total[0]} -> {total[3]}, transitions {total[1]} -> {total[4]}, "
              f"arcs {total[2]} -> {total[5]}")
        slowest = max(rs, key=lambda r: float(r[9]))
        print(f"   rounds median {statistics.median(int(r[8]) for r in rs)}, slowest {float(slowest[9]):.3f} s "
              f"({slowest[0]})")
        print(f"   {'rule':24} {'fired on':>9} {'nets':>5} {'acts':>10} {'places':>10} {'transitions':>12} {'arcs':>11}")
        for i, name in enumerate(RULES):
            cells = [[int(x) for x in r[10 + i].split("/")] for r in rs]
            fired = [c for c in cells if c[0] > 0]
            nets = {r[0] for r, c in zip(rs, cells) if c[0] > 0}
            sums = [sum(c[j] for c in cells) for j in range(4)]
            print(f"   {name:24} {len(fired):>9} {len(nets):>5} {sums[0]:>10} {sums[1]:>10} {sums[2]:>12} {sums[3]:>11}")


if __name__ == "__main__":
    main()
