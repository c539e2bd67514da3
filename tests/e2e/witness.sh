#!/usr/bin/env bash
# Witness files end to end: kestrel writes them, kestrel-check confirms the
# sound ones and rejects tampered ones, and a run without a verdict writes
# none.
#
#   witness.sh KESTREL KESTREL_CHECK EXAMPLES_DIR FIXTURES_DIR
set -u
kestrel=$1
checker=$2
examples=$3
fixtures=$4
. "$(dirname "$0")/check.sh"
relax_args=(--relax off) # the evidence of the engines' verdicts

check_witness() { # NAME MODEL WITNESS STATUS TEXT : kestrel-check's status and a part of its output
  local name=$1
  "$checker" "$2" "$3" >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.status"
  printf 'kestrel-check %s %s\n' "$2" "$3" >"$work/$name.cmd"
  expect_status "$name" "$4"
  grep -qF -- "$5" "$work/$name.out" "$work/$name.err" || fail "$name" "no '$5' in: $(cat "$work/$name.out" "$work/$name.err")"
}

race=$examples/race.tts
lock=$examples/lock.tts

# Sound witnesses of both verdicts, from the backward search alone and from
# the concurrent default.
for mode in B C; do
  run race.$mode --target '1|2,2' --mode $mode --witness "$work/race.$mode.w" "$race"
  expect_status race.$mode 10
  check_witness race.$mode.check "$race" "$work/race.$mode.w" 0 "witness confirmed: VERIFICATION FAILED"
  run lock.$mode --target '1|2,2' --mode $mode --witness "$work/lock.$mode.w" "$lock"
  expect_status lock.$mode 0
  check_witness lock.$mode.check "$lock" "$work/lock.$mode.w" 0 "witness confirmed: VERIFICATION SUCCESSFUL"
done

# The forward search alone proves the lock safe with an invariant of its
# reached states; without its first state the rest is no invariant.
run lock.F --target '1|2,2' --mode F --witness "$work/lock.F.w" "$lock"
expect_status lock.F 0
grep -q '^invariant ' "$work/lock.F.w" || fail lock.F "no invariant in the witness of the forward search"
count=$(sed -n 's/^invariant //p' "$work/lock.F.w")
check_witness lock.F.check "$lock" "$work/lock.F.w" 0 \
  "witness confirmed: VERIFICATION SUCCESSFUL (target 1|2,2, initial shared 0, any number of threads in local 0): an invariant of $count state(s)"
awk -v n=$((count - 1)) '/^invariant /{print "invariant " n; next} /^state / && !cut {cut=1; next} {print}' \
  "$work/lock.F.w" >"$work/short_invariant.w"
check_witness short_invariant "$lock" "$work/short_invariant.w" 2 "witness rejected"

# A lock taken through a shared state that only passes the thread on: the
# backward search stores no states there, and its certificate says so with
# a transit line; without that line the basis is not closed.
printf '3 3\n0 0 -> 1 1\n1 1 -> 2 2\n2 2 -> 0 0\n' >"$work/passlock.tts"
run passlock --target '2|2,2' --mode B --witness "$work/passlock.w" "$work/passlock.tts"
expect_status passlock 0
grep -qx 'transit 1' "$work/passlock.w" || fail passlock "no transit line in: $(cat "$work/passlock.w")"
check_witness passlock.check "$work/passlock.tts" "$work/passlock.w" 0 "witness confirmed: VERIFICATION SUCCESSFUL"
grep -v '^transit ' "$work/passlock.w" >"$work/no_transit.w"
check_witness no_transit "$work/passlock.tts" "$work/no_transit.w" 2 "not closed under predecessors"

# Tampered witnesses: a run whose last state is not what its step leads to,
# a run of another transition text, a certificate missing a state, and a
# witness checked against another system.
last_state=$(grep -n '^state ' "$work/race.B.w" | tail -n 1 | cut -d: -f1)
sed "${last_state}s/.*/state 1|2,2,2/" "$work/race.B.w" >"$work/bad_end.w"
check_witness bad_end "$race" "$work/bad_end.w" 2 "witness rejected"
sed '0,/^step \([0-9]*\) 0 0 -> 0 1/s//step \1 0 0 -> 0 2/' "$work/race.B.w" >"$work/bad_text.w"
check_witness bad_text "$race" "$work/bad_text.w" 2 "the line holds 0 0 -> 0 1, not 0 0 -> 0 2"
count=$(sed -n 's/^basis //p' "$work/lock.B.w")
awk -v n=$((count - 1)) '/^basis /{print "basis " n; next} /^state / && !cut {cut=1; next} {print}' \
  "$work/lock.B.w" >"$work/short_basis.w"
check_witness short_basis "$lock" "$work/short_basis.w" 2 "witness rejected"
check_witness other_system "$race" "$work/lock.B.w" 2 "not closed under predecessors"

# Unusable input: exit status 1 and a message.
check_witness no_witness "$race" "$work/missing.w" 1 "cannot read"
printf 'kestrel witness 1\ntarget 1|2\n' >"$work/truncated.w"
check_witness truncated "$race" "$work/truncated.w" 1 "witness line 2: missing \"initial\""
check_witness no_model "$work/missing.tts" "$work/race.B.w" 1 "cannot read $work/missing.tts (No such file or directory)"
: >"$work/empty.w"
check_witness empty "$race" "$work/empty.w" 1 "the witness is empty"
printf 'kestrel net witness 1\nverdict unsafe\nmarking a=1\ncone 5\nend\n' >"$work/net.w"
check_witness net_witness_on_a_tts "$race" "$work/net.w" 1 \
  "witness line 1: a run of a .spec net (\"kestrel net witness\"): it is checked against the .spec file"

# A net's safe verdict decided by the linear relaxation: its certificate is
# stated over the net's places, the relaxation's weights ruling out the
# target's marking, and counted in markings as it is written.
printf "vars a b\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a = 1, b = 0\ntarget b >= 2\n" >"$work/one.spec"
"$kestrel" --witness "$work/one.w" "$work/one.spec" >/dev/null 2>&1
head -1 "$work/one.w" | grep -qx 'kestrel net certificate 1' && grep -q '^weights ' "$work/one.w" ||
  fail empty "no net certificate with place weights for one.spec: $(cat "$work/one.w")"
markings=$(grep -c '^marking' "$work/one.w")
check_witness one_spec "$work/one.spec" "$work/one.w" 0 \
  "witness confirmed: VERIFICATION SUCCESSFUL (the net's target): a certificate of $markings marking(s) over the net's places"
"$checker" >"$work/usage.out" 2>&1
[ $? = 1 ] && grep -qi usage "$work/usage.out" || { echo "FAIL: kestrel-check without arguments"; failures=$((failures + 1)); }

# Help and version on standard output with status 0; a witness on standard input.
for opt in -h --help --version; do
  "$checker" $opt >"$work/opt.out" 2>"$work/opt.err"
  [ $? = 0 ] && [ -s "$work/opt.out" ] && [ ! -s "$work/opt.err" ] ||
    { echo "FAIL: kestrel-check $opt"; failures=$((failures + 1)); }
done
grep -q '^Usage: .* FILE.tts WITNESS' <("$checker" --help) || { echo "FAIL: kestrel-check --help shows no usage"; failures=$((failures + 1)); }
"$checker" "$race" - <"$work/race.B.w" >"$work/stdin.out" 2>&1
[ $? = 0 ] && grep -q '^witness confirmed: VERIFICATION FAILED' "$work/stdin.out" ||
  { echo "FAIL: kestrel-check with the witness on standard input"; failures=$((failures + 1)); }

# A witness file that cannot be written is an input error before the search.
run unwritable --target '1|2,2' --mode B --witness "$work/no/such/dir/w" "$race"
expect_status unwritable 1
expect_count unwritable out "INPUT ERROR: cannot write the witness to $work/no/such/dir/w (No such file or directory)" 1
expect_count unwritable out "Running coverability engine..." 0

# A run without a verdict has no evidence to give.
run cut --target '0|1' --mode F --max_fw_width 1 --check --witness "$work/cut.w" "$fixtures/one_step.tts"
expect_status cut 0
expect_count cut out "evidence checked" 0
[ ! -e "$work/cut.w" ] || fail cut "a witness was written for a run without a verdict"

# Evidence checked in the run: the line after the verdict.
run checked --target '1|2,2' --mode B --check "$race"
expect_status checked 10
[ "$(tail -n 2 "$work/checked.out" | paste -sd /)" = "VERIFICATION FAILED/evidence checked" ] ||
  fail checked "the verdict and 'evidence checked' are not the last lines"

# What the engines hand over reaches the evidence search: the forward path to
# the target, the forward search's reached states and the backward search's
# minimal states each give the search that finds the evidence.
while read -r model mode found_by; do
  name=handover.$model.$mode
  run $name --target '1|2,2' --mode "$mode" --check --json "$work/$name.json" "$examples/$model.tts"
  grep -qF "\"found_by\":\"$found_by\"" "$work/$name.json" ||
    fail $name "evidence not found by the $found_by: $(grep -o '"found_by":"[^"]*"' "$work/$name.json")"
done <<'ROWS'
race F search along the forward path
lock F forward search's reached states
lock B backward search's expanded states
ROWS
finish
