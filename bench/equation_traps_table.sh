#!/usr/bin/env bash
# The table of bench/equation_traps.sh from its output: per examination the
# questions asked, those the plain equation and the one with traps prove,
# the disagreements with the agreed answers, and the iterations and
# seconds of each.
set -eu
awk '
$1 == "Q" {
  e = $3; n[e]++; p[e] += $7; t[e] += $8; pi[e] += $9; ti[e] += $10; ps[e] += $11; ts[e] += $12
  if ($8 && !$7) extra[e]++
  if ($7 && !$8) lost[e]++
  if ($14 == "WRONG") { wrong[e]++; print "WRONG", $0 > "/dev/stderr" }
}
$1 == "T" { timeouts++ }
END {
  printf "%-4s %9s %7s %7s %7s %6s %6s %12s %12s %9s %9s\n", "exam", "questions", "plain", "traps", "extra", "lost", "wrong", "plain-iter", "trap-iter", "plain-s", "trap-s"
  for (e in n)
    printf "%-4s %9d %7d %7d %7d %6d %6d %12d %12d %9.1f %9.1f\n", e, n[e], p[e], t[e], extra[e], lost[e], wrong[e], pi[e], ti[e], ps[e], ts[e]
  printf "instances cut by the time limit: %d\n", timeouts
}' "$1"
