#!/usr/bin/env python3
"""Checks the standard output of one `kestrel --quiet --json -` run.

    result_check.py OUT STATUS EXIT_STATUS ACTUAL_EXIT_STATUS

OUT must hold exactly two lines: the JSON report and the final line. The
report is parsed with the json module and checked against the documented
keys and against the run: its status, its exit status (which must also be
the process's), the deciding search, the evidence, the times (their total
at least their sum), that no search finished first without a verdict and
that no output failed. Prints
every mismatch and exits 1 after any.
"""
import json
import sys

FINAL = {"SAFE": "VERIFICATION SUCCESSFUL", "UNSAFE": "VERIFICATION FAILED"}
KEYS = {"tool", "version", "input_file", "target", "initial", "mode", "status", "message",
        "exit_status", "decided_by", "time", "peak_rss_kib", "evidence", "forward", "backward", "relaxation",
        "error"}
PHASES = ("reading", "searching", "evidence", "total")
FORWARD = {"ran", "finished_first", "iterations", "accelerations", "max_acceleration_depth",
           "max_depth", "max_width", "state_blocked"}
BACKWARD = {"ran", "finished_first", "work_iterations", "prune_iterations", "new_states",
            "max_depth", "max_width"}
RELAXATION = {"predecessors_asked", "predecessors_pruned", "solver_prune_queries", "prune_simplex_iterations",
              "prune_solver_work", "prune_budget", "prune_search_work", "prune_over_budget", "prune_cut_by_budget"}

out_path, status, exit_status, actual = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
problems = []


def expect(cond, what):
    if not cond:
        problems.append(what)


lines = open(out_path, encoding="utf-8").read().splitlines()
expect(len(lines) == 2, f"standard output has {len(lines)} lines, expected the report and the final line")
try:
    report = json.loads(lines[0]) if lines else {}
except json.JSONDecodeError as e:
    report = {}
    problems.append(f"the first line is no JSON object: {e}")
if report:
    expect(set(report) == KEYS, f"keys {sorted(set(report) ^ KEYS)} missing or unexpected")
    expect(report.get("tool") == "kestrel" and report.get("version") == "1.0", "tool or version")
    expect(report.get("status") == status, f"status {report.get('status')}, expected {status}")
    expect(report.get("exit_status") == exit_status == actual,
           f"exit status {report.get('exit_status')} in the report, {actual} of the process, expected {exit_status}")
    message = report.get("message")
    if status == "ERROR":
        expect(isinstance(message, str) and message, "an error without a message")
    else:
        expect(message is None, f"message {message!r} without an error")
    verdict = status in FINAL
    decided_by = report.get("decided_by")
    expect((decided_by in ("forward", "backward", "relaxation")) == verdict,
           f"decided_by {decided_by!r} for status {status}")
    expect(verdict or report.get("evidence") is None, "evidence without a verdict")
    expect(set(report["time"]) == set(PHASES), f"time phases {sorted(report['time'])}")
    for phase in PHASES:
        t = report["time"].get(phase, {"wall": -1, "cpu": -1})
        expect(t["wall"] >= 0 and t["cpu"] >= 0, f"negative time for {phase}")
    total = report["time"].get("total", {"wall": 0})["wall"]
    parts = sum(report["time"].get(p, {"wall": 0})["wall"] for p in PHASES[:3])
    expect(total + 1e-3 >= parts, f"total wall time {total} below the sum of the phases {parts}")
    expect(report["peak_rss_kib"] > 0, "no peak memory")
    expect(report.get("error") is None, f"error {report.get('error')!r} though every output was written")
    finished = [report[s]["finished_first"] for s in ("forward", "backward") if s in report]
    expect(verdict or not any(finished), "a search finished first without a verdict")
    expect(set(report["forward"]) == FORWARD, "forward statistics keys")
    expect(set(report["backward"]) == BACKWARD, "backward statistics keys")
    relax = report.get("relaxation")
    if relax is not None:
        expect(set(relax) == RELAXATION, "relaxation statistics keys")
        expect(relax.get("prune_solver_work", 0) <= relax.get("prune_budget", 0),
               "the prune queries spent more than their budget")
        expect(relax.get("predecessors_pruned", 0) <= relax.get("predecessors_asked", 0), "more pruned than asked")
    searched = report["forward"]["ran"] or report["backward"]["ran"]
    if decided_by == "relaxation":
        # In the concurrent modes it races the forward search, on the
        # backward search's thread.
        expect(not report["backward"]["ran"], "the backward search ran although the relaxation decided")
        expect(not any(finished), "a search finished first although the relaxation decided")
    elif status != "ERROR":
        expect(searched, "no search ran")
want_last = FINAL.get(status, "NO VERDICT: " + status)
expect(lines and lines[-1] == want_last, f"last line {lines[-1] if lines else None!r}, expected {want_last!r}")
for p in problems:
    print("  " + p)
sys.exit(1 if problems else 0)
