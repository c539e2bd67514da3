#!/usr/bin/env bash
# The table of bench/equation_traps.sh from its output: per examination the
# questions asked, those the plain equation and the one with traps prove,
# the disagreements with the agreed answers, and the iterations and
# seconds of each; for UpperBounds the bounds found and how many traps lowered.
set -eu
awk '
$1 == "Q" {
  e = $3; n[e]++; p[e] += $7; t[e] += $8; pi[e] += $9; ti[e] += $10; ps[e] += $11; ts[e] += $12
  if ($8 && !$7) extra[e]++
  if ($7 && !$8) lost[e]++
  # In a file that mixes ids of other years the key may answer other
  # questions: a disagreement there is disputed, to be settled by evidence.
  if ($14 == "WRONG" && $15 == 1) disputed[e]++
  if ($14 == "WRONG" && $15 == 0) { wrong[e]++; print "WRONG", $0 > "/dev/stderr" }
  if ($14 == "WRONG" && $15 == 1 && $8 && !$7) print "DISPUTED-TRAPS-ONLY", $0 > "/dev/stderr"
}
$1 == "B" {
  bq++; bp += ($5 != "none"); bt += ($6 != "none"); bpi += $7; bti += $8; bps += $9; bts += $10
  if ($5 != "none" && $6 != "none" && $6 + 0 < $5 + 0) blow++
  if ($6 == $11 && $5 != $11) bexact++
  if ($5 == $11) bpexact++
  if ($12 == "WRONG") { bwrong++; print "WRONG", $0 > "/dev/stderr" }
}
$1 == "T" { timeouts++ }
END {
  printf "%-4s %9s %7s %7s %7s %6s %6s %8s %12s %12s %9s %9s\n", "exam", "questions", "plain", "traps", "extra", "lost", "wrong", "disputed", "plain-iter", "trap-iter", "plain-s", "trap-s"
  for (e in n)
    printf "%-4s %9d %7d %7d %7d %6d %6d %8d %12d %12d %9.1f %9.1f\n", e, n[e], p[e], t[e], extra[e], lost[e], wrong[e], disputed[e], pi[e], ti[e], ps[e], ts[e]
  printf "UB: %d questions, bounded %d plain / %d with traps, lowered %d, the agreed bound reached %d plain + %d more with traps, wrong %d; iterations %d / %d, seconds %.1f / %.1f\n", bq, bp, bt, blow, bpexact, bexact, bwrong, bpi, bti, bps, bts
  printf "instances cut by the time limit: %d\n", timeouts
}' "$1"
