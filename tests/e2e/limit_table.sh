#!/usr/bin/env bash
# Runs kestrel under a table of small limits, many times each, and accepts
# only an orderly end: the right verdict, or no verdict with the execution
# state of the limit that ran out. Any other end (an unexpected exception,
# an abort, a crash, a wrong verdict) fails.
#
#   limit_table.sh KESTREL EXAMPLES CASE [REPEATS] [MODELS]
#
# CASE is one of
#   memory  --mem-limit from one that cannot even start the engine threads to
#           one that suffices, on a safe and an unsafe example and on a
#           model that no search decides (MEMOUT or TIMEOUT then)
#   time    --time-limit values that run out while the input is read, while
#           the searches run and (with MODELS, the benchmark nets) in the
#           searches or while evidence is sought, as the machine's speed has it
set -u
kestrel=$1
examples=$2
case_name=$3
repeats=${4:-3}
models=${5:-}
here=$(dirname "$0")
. "$here/check.sh"
. "$here/live_runs.sh"

# Its memory grows all the time, and no search ends by itself (--i-single).
"$here/binary_counter.sh" 60 >"$work/grows.tts"
target_of() { sed -n 's/^# expect: [A-Z]* --target //p' "$1"; }
expected_of() { sed -n 's/^# expect: \([A-Z]*\) .*/\1/p' "$1"; }

# NAME MODEL ACCEPTED-STATES ARGS... : one run with --stats; its end must be
# the model's verdict or one of ACCEPTED-STATES (no verdict, status 0). A
# run that has not ended after $wait_limit s is killed and fails.
check_run() {
  local name=$1 model=$2 accepted=$3
  shift 3
  run_bounded "$name" "$model" --target "$(target_of "$model")" --stats "$@"
  local status state verdict want
  status=$(cat "$work/$name.status")
  state=$(sed -n 's/^execution state: //p' "$work/$name.out" | tail -n 1)
  verdict=$(grep -c '^VERIFICATION' "$work/$name.out")
  want=$(expected_of "$model")
  case "$status:$state" in
  0:SUCCESSFUL) [ "$want" = SAFE ] && [ "$verdict" = 1 ] || fail "$name" "verdict SAFE (expected $want)" ;;
  10:SUCCESSFUL) [ "$want" = UNSAFE ] && [ "$verdict" = 1 ] || fail "$name" "verdict UNSAFE (expected $want)" ;;
  0:*)
    [[ " $accepted " == *" $state "* ]] || fail "$name" "ended in '$state', not a verdict or one of: $accepted"
    [ "$verdict" = 0 ] || fail "$name" "a verdict was printed after $state"
    ;;
  *) fail "$name" "exit status $status, execution state '$state'" ;;
  esac
  [ "$failures" = 0 ] || { show "$name"; finish; }
}

case $case_name in
memory)
  if grep -qaE '__(asan|tsan)_init' "$kestrel"; then
    echo "skipped: a sanitizer build reserves more address space than any limit leaves"
    exit 77
  fi
  for limit in 4 12 20 24 28 32 48 64 128; do
    for ((i = 0; i < repeats; i++)); do
      for mode in C F B; do
        check_run "lock_${limit}_$mode$i" "$examples/lock.tts" MEMOUT --mem-limit $limit --mode $mode
        check_run "race_${limit}_$mode$i" "$examples/race.tts" MEMOUT --mem-limit $limit --mode $mode
      done
      check_run "check_${limit}_$i" "$examples/race.tts" MEMOUT --mem-limit $limit --check
    done
    check_run "grows_$limit" "$work/grows.tts" "MEMOUT TIMEOUT" --relax off --i-single --mem-limit $limit --time-limit 1
  done
  ;;
time)
  # An input of some million lines takes more than a second of CPU time to
  # read: the limit runs out before the searches start.
  big=$work/big.tts
  {
    echo "# expect: SAFE --target 1|1"
    echo "2 3000000"
    awk 'BEGIN { for (i = 2; i < 3000000; i++) printf "0 %d -> 0 %d\n", i, i + 0 }'
  } >"$big"
  check_run reading "$big" TIMEOUT --time-limit 1
  for ((i = 0; i < repeats; i++)); do
    check_run search_$i "$work/grows.tts" TIMEOUT --relax off --i-single --time-limit 1
  done
  # The engines decide this net in a second or two of CPU time; finding its
  # certificate takes longer.
  fms=$models/mist/PN/fms_attic.tts
  if [ -f "$fms" ]; then
    { echo "# expect: SAFE --target 41|24"; cat "$fms"; } >"$work/fms.tts"
    check_run evidence "$work/fms.tts" TIMEOUT --relax off --time-limit 3 --check
  fi
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
finish
