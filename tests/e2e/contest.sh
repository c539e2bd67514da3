#!/usr/bin/env bash
# The contest's interface on a hand-made instance (tests/fixtures/mcc): each
# examination answers exactly the expected questions with the expected
# answers (whatever the order they come in), its evidence is confirmed by
# kestrel-check, its JSON report has an entry per question; evidence
# tampered in each of the ways below is rejected; an examination kestrel
# does not take part in gets DO_NOT_COMPETE; an instance without its model
# is an error. Every question of Mutex-PT-2 is answered by a run or by
# the state equation, so no run needs a time limit to end. Pump-PT-40 has
# questions that only the engines' search stage decides (the exploration
# and the walks cannot end or find them, see its README): its run has a
# wall-clock limit, of which the stage gets the last quarter.
#
#   contest.sh KESTREL KESTREL_CHECK FIXTURES
set -u
kestrel=$1
checker=$2
fixtures=$3
here=$(dirname "$0")
. "$here/check.sh"
instance=$fixtures/Mutex-PT-2

for ex in ReachabilityCardinality ReachabilityFireability UpperBounds OneSafe QuasiLiveness; do
  run "$ex" --mcc "$ex" --witness "$work/$ex.evidence" --json "$work/$ex.json" "$instance"
  expect_status "$ex" 0
  sed 's/ TECHNIQUES.*//' "$work/$ex.out" | sort >"$work/$ex.answers"
  diff "$fixtures/expected/Mutex-PT-2-$ex.out" "$work/$ex.answers" >/dev/null ||
    fail "$ex" "the answers differ from the expected ones: $(diff "$fixtures/expected/Mutex-PT-2-$ex.out" "$work/$ex.answers" | tr '\n' ' ')"
  grep -v '^FORMULA [^ ]* [^ ]* TECHNIQUES [A-Z_ ]*$' "$work/$ex.out" >/dev/null &&
    fail "$ex" "standard output holds a line that is no answer line: $(grep -v '^FORMULA' "$work/$ex.out" | head -n 1)"
  "$checker" "$instance" "$work/$ex.evidence" >"$work/$ex.check" 2>&1 ||
    fail "$ex" "kestrel-check does not confirm the evidence: $(cat "$work/$ex.check")"
  got=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))
print(len(r["questions"]), r["answered"], r["examination"])' "$work/$ex.json" 2>&1)
  want="$(wc -l <"$fixtures/expected/Mutex-PT-2-$ex.out") $(wc -l <"$fixtures/expected/Mutex-PT-2-$ex.out") $ex"
  [ "$got" = "$want" ] || fail "$ex" "the JSON report says '$got' (questions, answered, examination), expected '$want'"
done

# The engines' search stage: every answer as expected and confirmed; the
# unreachable targets proved by a certificate. A sanitizer build reserves
# more address space than a memory limit leaves, so it runs without one.
# Under ThreadSanitizer every child of the stage would sleep a second as it
# ends (atexit_sleep_ms), which the stage's quarter of the time cannot
# afford six times over.
pump=$fixtures/Pump-PT-40
memory=(--mem-limit 2048)
grep -qaE '__(asan|tsan)_init' "$kestrel" && memory=()
TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}atexit_sleep_ms=0" run pump --mcc ReachabilityCardinality --wall-limit 30 "${memory[@]}" --witness "$work/pump.evidence" \
  --json "$work/pump.json" "$pump"
expect_status pump 0
grep '^FORMULA' "$work/pump.out" | sed 's/ TECHNIQUES.*//' | sort >"$work/pump.answers"
diff "$fixtures/expected/Pump-PT-40-ReachabilityCardinality.out" "$work/pump.answers" >/dev/null ||
  fail pump "the answers differ from the expected ones: $(diff "$fixtures/expected/Pump-PT-40-ReachabilityCardinality.out" "$work/pump.answers" | tr '\n' ' ')"
"$checker" "$pump" "$work/pump.evidence" >"$work/pump.check" 2>&1 ||
  fail pump "kestrel-check does not confirm the evidence: $(cat "$work/pump.check")"
got=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))
print(" ".join(q["id"][-2:] for q in r["questions"] if q["evidence"] == ["certificate"]))' "$work/pump.json" 2>&1)
[ "$got" = "01 03 04 05" ] || fail pump "the questions proved by a certificate are '$got', expected '01 03 04 05'"

# Evidence tampered: each must be rejected with exit status 2 (1 for a file
# that does not follow the format).
tamper() { # NAME STATUS EXAMINATION SED-SCRIPT
  local name=$1 want=$2 ex=$3
  printf '%s\n' "kestrel-check on $ex evidence, tampered: $name" >"$work/$name.cmd"
  sed "$4" "$work/$ex.evidence" >"$work/$name.evidence"
  cmp -s "$work/$name.evidence" "$work/$ex.evidence" && fail "$name" "the tampering changed nothing"
  "$checker" "$instance" "$work/$name.evidence" >"$work/$name.out" 2>&1
  local got=$?
  [ "$got" = "$want" ] || fail "$name" "kestrel-check exited with $got, expected $want: $(cat "$work/$name.out")"
}
tamper flipped_answer 2 ReachabilityCardinality '0,/^answer TRUE/s//answer FALSE/'
tamper run_step_not_enabled 2 ReachabilityCardinality '0,/^fire [a-z0-9]*/s//fire leave2/'
tamper run_step_unknown 2 ReachabilityCardinality '0,/^fire [a-z0-9]*/s//fire nosuch/'
tamper atom_weight_zero 2 ReachabilityCardinality '0,/^weights [0-9]*/s//weights 0/'
tamper cube_bound_lowered 2 ReachabilityCardinality '0,/^atom \([0-9]*\)/s//atom 0/'
tamper bound_lowered 2 UpperBounds '0,/^answer 2/s//answer 1/'
tamper bound_weight_dropped 2 UpperBounds '0,/^bound \(.*\) [a-z0-9]*:[0-9]*$/s//bound \1/'
tamper pump_shortened 2 UpperBounds '/^pump 3$/,+3{/^pump 3$/s//pump 2/;/^fire leave1$/d}'
tamper wrong_question 2 UpperBounds '0,/^question .*-00$/s/-00$/-07/'
tamper wrong_place 2 OneSafe '0,/^place [a-z0-9]*/s//place nosuch/'
tamper no_end 1 QuasiLiveness '$d'
instance=$pump
tamper pump_flipped_answer 2 pump '0,/^answer FALSE/s//answer TRUE/'
tamper certificate_cone_missed 2 pump '0,/^marking count=50 c=1$/s//marking count=50 c=2/'
tamper certificate_stage_weakened 2 pump '0,/^unmarked a b c$/s//unmarked c/'
tamper certificate_cut 1 pump '0,/^certificate \([0-9]*\)$/s//certificate 99/'
instance=$fixtures/Mutex-PT-2

# Outside the examinations kestrel answers; an instance without its model.
run no_compete --mcc StateSpace "$instance"
expect_status no_compete 0
[ "$(cat "$work/no_compete.out")" = DO_NOT_COMPETE ] || fail no_compete "expected DO_NOT_COMPETE, got '$(cat "$work/no_compete.out")'"
mkdir "$work/empty"
run no_model --mcc OneSafe "$work/empty"
expect_status no_model 1
grep -q 'model.pnml' "$work/no_model.err" || fail no_model "the error does not name the missing model.pnml"
finish
