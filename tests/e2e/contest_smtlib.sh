#!/usr/bin/env bash
# kestrel-check --smtlib OUT DIR EVIDENCE on the hand-made instance
# (tests/fixtures/mcc/Mutex-PT-2): for every examination's evidence, z3 and
# cvc5 answer every obligation of the export as its status says; for each
# copy of the evidence tampered below, the export's outcome (every
# obligation answered as expected, or not; or the file refused) is the one
# kestrel-check gives on that copy. A complete exploration is named and not
# exported; OUT never lands on the model, a question file or the evidence.
#
#   contest_smtlib.sh KESTREL KESTREL_CHECK FIXTURES
set -u
kestrel=$1
checker=$2
fixtures=$3
here=$(dirname "$0")
. "$here/check.sh"
for solver in z3 cvc5; do
  command -v $solver >/dev/null || { echo "SKIP: $solver is not installed"; exit 77; }
done
cp -r "$fixtures/Mutex-PT-2" "$work/instance"
instance=$work/instance
answers=$here/../../bench/smt_answers.py

# 0: both solvers answer every obligation as expected; 2: one does not.
solved() { # NAME SMT2
  # Generous limits: a solver's time depends on the machine, never asserted.
  timeout 600 z3 "$2" >"$work/$1.z3" 2>&1
  local z=$?
  timeout 600 cvc5 "$2" >"$work/$1.cvc5" 2>&1
  local c=$?
  local ok
  ok=$(python3 "$answers" "$2" "$work/$1.z3")
  if [ $z = 0 ] && [ $c = 0 ] && [ "${ok%% *}" = ok ]; then echo 0; else echo 2; fi
}

# The export's outcome on EVIDENCE: 1 when it is refused, else the solvers'.
exported() { # NAME EVIDENCE
  "$checker" --smtlib "$work/$1.smt2" "$instance" "$2" >"$work/$1.export" 2>&1 || { echo 1; return; }
  solved "$1" "$work/$1.smt2"
}

for ex in ReachabilityCardinality ReachabilityFireability UpperBounds OneSafe QuasiLiveness; do
  run "$ex" --mcc "$ex" --witness "$work/$ex.evidence" "$instance"
  expect_status "$ex" 0
  got=$(exported "$ex" "$work/$ex.evidence")
  [ "$got" = 0 ] || fail "$ex" "the export is not confirmed by both solvers: $(cat "$work/$ex.export") $(head -c 400 "$work/$ex.z3") $(head -c 400 "$work/$ex.cvc5")"
  grep -q "^wrote [1-9][0-9]* obligation(s)" "$work/$ex.export" || fail "$ex" "no obligation written: $(cat "$work/$ex.export")"
done

# Each copy: kestrel-check's exit status and the export's outcome agree.
# The rows change runs, weights, bounds, answers and names; one (weights
# doubled) keeps the evidence sound, so both accept it.
tamper() { # NAME EXAMINATION SED-SCRIPT [EXPECTED]
  local name=$1 ex=$2
  printf '%s\n' "kestrel-check --smtlib on $ex evidence, tampered: $name" >"$work/$name.cmd"
  sed "$3" "$work/$ex.evidence" >"$work/$name.evidence"
  cmp -s "$work/$name.evidence" "$work/$ex.evidence" && { fail "$name" "the tampering changed nothing"; return; }
  "$checker" "$instance" "$work/$name.evidence" >"$work/$name.check" 2>&1
  local want=$? got
  got=$(exported "$name" "$work/$name.evidence")
  [ "$got" = "$want" ] || fail "$name" "kestrel-check exited with $want, the export's outcome is $got: $(cat "$work/$name.check") / $(cat "$work/$name.export")"
  [ -z "${4:-}" ] || [ "$want" = "$4" ] || fail "$name" "kestrel-check exited with $want, expected $4: $(cat "$work/$name.check")"
}
tamper flipped_answer ReachabilityCardinality '0,/^answer TRUE/s//answer FALSE/' 2
tamper run_step_not_enabled ReachabilityCardinality '0,/^fire [a-z0-9]*/s//fire leave2/' 2
tamper run_step_unknown ReachabilityCardinality '0,/^fire [a-z0-9]*/s//fire nosuch/' 2
tamper run_shortened ReachabilityCardinality '0,/^run 2$/s//run 1/;0,/^fire enter1$/{/^fire enter1$/d}' 2
tamper atom_weight_zero ReachabilityCardinality '0,/^weights [0-9]*/s//weights 0/' 2
tamper place_weight_zero ReachabilityCardinality '0,/^\(weights .*\/ lock:\)1/s//\10/' 2
tamper weights_doubled ReachabilityCardinality '0,/^weights 1 1 \/ lock:1$/s//weights 2 2 \/ lock:2/' 0
tamper cube_bound_lowered ReachabilityCardinality '0,/^atom \([0-9]*\)/s//atom 0/' 2
tamper cube_bound_raised ReachabilityCardinality '0,/^atom 1 /s//atom 2 /' 2
tamper cube_place_unknown ReachabilityCardinality '0,/^atom \(.*\) crit2:1$/s//atom \1 nosuch:1/' 2
tamper fireability_weight ReachabilityFireability '0,/^\(weights .*:\)1$/s//\10/' 2
tamper bound_lowered UpperBounds '0,/^answer 2/s//answer 1/' 2
tamper bound_raised UpperBounds '0,/^answer 1$/s//answer 3/' 2
tamper bound_weight_dropped UpperBounds '0,/^bound \(.*\) [a-z0-9]*:[0-9]*$/s//bound \1/' 2
tamper bound_certificate_lowered UpperBounds '0,/^bound 2 /s//bound 1 /' 0
tamper bound_scale_raised UpperBounds '0,/^bound 1 1 /s//bound 1 2 /' 2
tamper pump_shortened UpperBounds '/^pump 3$/,+3{/^pump 3$/s//pump 2/;/^fire leave1$/d}' 2
tamper pump_wrong_step UpperBounds '/^pump 3$/,+3{s/^fire leave1$/fire ask2/}' 2
tamper wrong_question UpperBounds '0,/^question .*-00$/s/-00$/-07/' 2
tamper wrong_place OneSafe '0,/^place [a-z0-9]*/s//place nosuch/' 2
tamper one_safe_run_shortened OneSafe 's/^run 6$/run 5/;0,/^fire leave1$/{/^fire leave1$/d}' 2
tamper quasi_liveness_step QuasiLiveness '0,/^fire ask1$/s//fire ask2/' 2
tamper quasi_liveness_dropped QuasiLiveness '/^transition leave2$/,/^transition/{/^transition leave2$/d;/^run/d;/^fire/d}' 2
tamper no_end QuasiLiveness '$d' 1

# A complete exploration in place of a bound certificate: named in the
# output and in what the program prints, and no obligation of its own.
sed '0,/^bound 1 1 crit1:1 crit2:1 lock:1$/s//explored 7/' "$work/UpperBounds.evidence" >"$work/explored.evidence"
printf '%s\n' "kestrel-check --smtlib on UpperBounds evidence with an exploration" >"$work/explored.cmd"
"$checker" --smtlib "$work/explored.smt2" "$instance" "$work/explored.evidence" >"$work/explored.export" 2>&1 ||
  fail explored "the export failed: $(cat "$work/explored.export")"
grep -q "^1 complete exploration(s) carry no markings to state and are not exported" "$work/explored.export" ||
  fail explored "the program does not say the exploration is not exported: $(cat "$work/explored.export")"
grep -q "^; .*a complete exploration of 7 markings .* carries no markings to state" "$work/explored.smt2" ||
  fail explored "the output has no comment for the exploration"
full=$(grep -c '^(check-sat)' "$work/UpperBounds.smt2")
less=$(grep -c '^(check-sat)' "$work/explored.smt2")
[ $((full - 1)) = "$less" ] || fail explored "expected one obligation fewer than with the certificate ($full), got $less"

# The searches' certificates (Pump-PT-40, whose FALSE answers only the
# engines give; see tests/e2e/contest.sh for why it needs a wall-clock
# limit): the net certificate's obligations over the net rebuilt with each
# question's cones, confirmed by both solvers; tampered certificates give
# the outcome kestrel-check gives.
cp -r "$fixtures/Pump-PT-40" "$work/pump"
memory=(--mem-limit 2048)
grep -qaE '__(asan|tsan)_init' "$kestrel" && memory=()
TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}atexit_sleep_ms=0" run pump --mcc ReachabilityCardinality \
  --wall-limit 30 "${memory[@]}" --witness "$work/pump.evidence" "$work/pump"
grep -q '^certificate ' "$work/pump.evidence" || fail pump "no certificate in the evidence: $(head -c 300 "$work/pump.out")"
[ "$(cd "$work" && instance=$work/pump exported pump "$work/pump.evidence")" = 0 ] ||
  fail pump "the certificates' export is not confirmed: $(cat "$work/pump.export")"
for row in "certificate_weight_zero|s/^weights c:1$/weights c:0/|2" \
           "certificate_marking_raised|s/^marking count=50 c=1$/marking count=50 c=2/|2" \
           "certificate_group_shrunk|s/^ruled 2 1$/ruled 1 1/|2" \
           "certificate_fewer_unmarked|s/^unmarked a b c$/unmarked a b/|0"; do
  IFS='|' read -r name script want <<<"$row"
  printf '%s\n' "kestrel-check --smtlib on Pump-PT-40 evidence, tampered: $name" >"$work/$name.cmd"
  sed "$script" "$work/pump.evidence" >"$work/$name.evidence"
  cmp -s "$work/$name.evidence" "$work/pump.evidence" && { fail "$name" "the tampering changed nothing"; continue; }
  "$checker" "$work/pump" "$work/$name.evidence" >"$work/$name.check" 2>&1
  checked=$?
  got=$(instance=$work/pump exported "$name" "$work/$name.evidence")
  [ "$checked" = "$want" ] || fail "$name" "kestrel-check exited with $checked, expected $want: $(cat "$work/$name.check")"
  [ "$got" = "$checked" ] || fail "$name" "kestrel-check exited with $checked, the export's outcome is $got"
done

# OUT is never an input: each refused with exit status 1, the file unchanged.
for target in "$instance/model.pnml" "$instance/UpperBounds.xml" "$instance/ReachabilityFireability.xml" \
              "$work/UpperBounds.evidence"; do
  name=onto_$(basename "$target")
  printf '%s\n' "kestrel-check --smtlib $target (an input)" >"$work/$name.cmd"
  cp "$target" "$work/$name.before"
  "$checker" --smtlib "$target" "$instance" "$work/UpperBounds.evidence" >"$work/$name.out" 2>&1
  status=$?
  [ $status = 1 ] || fail "$name" "exit status $status, expected 1: $(cat "$work/$name.out")"
  cmp -s "$target" "$work/$name.before" || fail "$name" "the input was changed"
done
finish
