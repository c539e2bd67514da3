#!/usr/bin/env bash
# The relaxation's prune queries against the backward search's own work on a
# contest net: the instance's archive is unpacked into a temporary folder,
# pnml_to_spec writes each coverability question whose cones name single
# places as a .spec file there (never into the repository), and kestrel runs
# on each, at most JOBS at once, with --stats and --json.
#
#   bench/prune_budget.sh KESTREL PNML_TO_SPEC ARCHIVE [EXAMINATION] [SECONDS] [MODE] [JOBS]
#     (defaults: ReachabilityFireability, 60 s of wall time, mode B, 4 jobs;
#      PNML_TO_SPEC is build/bench/pnml_to_spec: configure with
#      -DKESTREL_BENCH=ON, then `cmake --build build --target pnml_to_spec`)
#
# One line per question: its id, the status, kestrel's wall seconds, the
# backward search's expansions, the solver's prune queries, the prune
# queries' simplex iterations, their solver work and its budget, and the
# queries the budget turned away or cut short.
set -euo pipefail
kestrel=$1
to_spec=$2
archive=$3
exam=${4:-ReachabilityFireability}
seconds=${5:-60}
mode=${6:-B}
jobs=${7:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tar xzf "$archive" -C "$work"
instance=$(basename "$archive" .tgz)
mkdir "$work/specs"
"$to_spec" "$work/$instance" "$exam" "$work/specs" >"$work/list"

run_one() {
  local kestrel=$1 seconds=$2 mode=$3 spec=$4
  "$kestrel" --quiet -d "$mode" --wall-limit "$seconds" --json "$spec.json" "$spec" >/dev/null 2>&1 || true
}
export -f run_one
cut -d' ' -f1 "$work/list" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$kestrel" "$seconds" "$mode" {}

printf '%-58s %-8s %8s %8s %8s %10s %14s %14s %8s %6s\n' question status wall_s bw_iters queries iterations work budget not_asked cut
while read -r spec id _; do
  python3 - "$spec.json" "$id" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))
x = r.get("relaxation") or {}
print("%-58s %-8s %8.2f %8d %8d %10d %14d %14d %8d %6d" % (
    sys.argv[2], r["status"], r["time"]["total"]["wall"], r["backward"]["work_iterations"],
    x.get("solver_prune_queries", 0), x.get("prune_simplex_iterations", 0), x.get("prune_solver_work", 0),
    x.get("prune_budget", 0), x.get("prune_over_budget", 0), x.get("prune_cut_by_budget", 0)))
EOF
done <"$work/list"
