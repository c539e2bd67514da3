#!/usr/bin/env bash
# .spec nets end to end: every .spec file under DIR, in every mode. Each
# verdict kestrel gives within the CPU time limit must be the expected one
# (recorded in the header of the converted .tts beside the file, as for the
# published benchmark nets, else in the file's own "# expect:" line), and its evidence
# (a run of rules for UNSAFE, a certificate over the net's places for SAFE)
# must be confirmed by kestrel-check against the .spec file (and a run of
# rules whose last marking is emptied, or a certificate with the empty
# marking added to its basis, must be rejected). A run without
# a verdict within the limit is listed as skipped; every net must be read.
# KESTREL_SWEEP_SCALE takes a slice of the nets (check.sh).
#
#   spec_nets.sh KESTREL KESTREL_CHECK DIR [SECONDS] [MODES]   (default 10, "C F B")
set -u
kestrel=$1
checker=$2
nets=$3
seconds=${4:-10}
modes=${5:-C F B}
. "$(dirname "$0")/check.sh"

if [ ! -d "$nets" ]; then
  echo "no nets under $nets; skipped"
  exit 77
fi

checked=0
skipped=()
index=-1
while IFS= read -r spec; do
  index=$((index + 1))
  sweep_takes $index || continue
  base=${spec%.spec}
  stem=$(basename "$base")
  name=$(basename "$(dirname "$spec")")_$stem
  if [ -f "$base.tts" ]; then
    expect=$(sed -n 's/^# target: .* expect: \([A-Z]*\)$/\1/p' "$base.tts")
  else
    expect=$(sed -n 's/^# expect: \([A-Z]*\)$/\1/p' "$spec")
  fi
  for mode in $modes; do
    run "$name.$mode" -t "$seconds" --mode "$mode" --witness "$work/$name.$mode.w" "$spec"
    status=$(cat "$work/$name.$mode.status")
    case $status in
      0) grep -qx 'VERIFICATION SUCCESSFUL' "$work/$name.$mode.out" && got=SAFE || got=none ;;
      10) got=UNSAFE ;;
      *) got=error ;;
    esac
    if [ "$got" = none ]; then
      skipped+=("$name/$mode")
      continue
    fi
    checked=$((checked + 1))
    if [ "$got" = error ] || { [ "$expect" != UNKNOWN ] && [ "$got" != "$expect" ]; }; then
      fail "$name.$mode" "verdict $got, expected $expect (status $status)"
      continue
    fi
    "$checker" "$spec" "$work/$name.$mode.w" >"$work/$name.$mode.check" 2>&1 ||
      fail "$name.$mode" "kestrel-check: $(cat "$work/$name.$mode.check")"
    # A safe verdict comes with a certificate over the net's places, and
    # one with the empty marking added to its basis (it lies below every
    # initial marking) is rejected.
    if [ "$got" = SAFE ]; then
      if [ "$(head -n1 "$work/$name.$mode.w")" != "kestrel net certificate 1" ]; then
        fail "$name.$mode" "no certificate over the net's places: $(head -n1 "$work/$name.$mode.w")"
        continue
      fi
      awk '/^basis / { print "basis " ($2 + 1); print "marking"; next } { print }' "$work/$name.$mode.w" \
        >"$work/$name.$mode.bad"
      "$checker" "$spec" "$work/$name.$mode.bad" >"$work/$name.$mode.badcheck" 2>&1
      [ $? = 2 ] || fail "$name.$mode" "a tampered certificate was not rejected: $(cat "$work/$name.$mode.badcheck")"
    fi
    # A counterexample whose last marking loses its tokens covers no cone.
    if [ "$got" = UNSAFE ]; then
      tac "$work/$name.$mode.w" | awk '/^marking/ && !done { print "marking"; done = 1; next } { print }' | tac \
        >"$work/$name.$mode.bad"
      "$checker" "$spec" "$work/$name.$mode.bad" >"$work/$name.$mode.badcheck" 2>&1
      [ $? = 2 ] || fail "$name.$mode" "a tampered run was not rejected: $(cat "$work/$name.$mode.badcheck")"
    fi
  done
done < <(find "$nets" -name '*.spec' | sort)
echo "scale $sweep_scale: $checked verdicts checked; no verdict within ${seconds}s CPU (skipped): ${skipped[*]:-none}"
finish
