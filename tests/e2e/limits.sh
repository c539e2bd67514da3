#!/usr/bin/env bash
# Ends concurrent runs by a resource limit or by interrupts and checks that
# each ends in order: the messages on standard error, the verdict (or its
# absence), the execution state and the exit status.
#
#   limits.sh KESTREL CASE
#
# CASE is one of
#   time_limit      --time-limit 1 on a run that never ends by itself: TIMEOUT
#   mem_limit       a small --mem-limit on the same run: MEMOUT
#   one_interrupt   SIGINT while both engines run: the forward search stops
#                   and the backward search still decides
#   two_interrupts  a second SIGINT ends the program with status 5
#   sigterm         SIGTERM while both engines run: both stop, no verdict,
#                   the statistics and status 5
# The runs use the models of binary_counter.sh, which no search decides,
# and act on a run once its progress table shows the forward search at work
# (live_runs.sh).
set -u
kestrel=$1
case_name=$2
here=$(dirname "$0")
. "$here/check.sh"
. "$here/live_runs.sh"
relax_args=(--relax off --i-single) # these runs are about the engines

# A run that no search ends, and one whose backward search decides at once
# while the forward search never ends.
"$here/binary_counter.sh" 60 >"$work/endless.tts"
"$here/binary_counter.sh" 60 unreachable >"$work/forward_endless.tts"
target_of() { sed -n 's/^# expect: [A-Z]* --target //p' "$1"; }

start() { # NAME ARGS... : a run with its progress table, acted on once the forward search explores
  local name=$1
  shift
  launch "$name" --progress 50 "$@"
  wait_until "$name" "a progress row with forward iterations" rows_exceed "$name" FItrs 0
}

expect_stderr() { # NAME LINE... : standard error is exactly these lines
  diff <(printf '%s\n' "${@:2}") "$work/$1.err" >/dev/null ||
    fail "$1" "standard error differs from the expected lines: $(printf "'%s' " "${@:2}")"
}

expect_no_verdict() { # NAME
  grep -q '^VERIFICATION' "$work/$1.out" && fail "$1" "a verdict was printed"
}

expect_both_blocks() { # NAME : each engine printed its statistics block
  expect_count "$1" out "Forward statistics:" 1
  expect_count "$1" out "Backward statistics:" 1
}

sanitized() { grep -qaE '__(asan|tsan)_init' "$kestrel"; }

# What the first Ctrl-C says it did in a concurrent run.
note_concurrent="the forward search stops; the backward search goes on and gives the verdict; a second Ctrl-C ends \
the run at once (no verdict, exit status 5)"

case $case_name in
time_limit)
  target=$(target_of "$work/endless.tts")
  TIMEFORMAT='%U %S'
  { time run_bounded limit "$work/endless.tts" --target "$target" --stats --time-limit 1; } 2>"$work/cpu"
  expect_status limit 0
  expect_stderr limit "Interrupted by signal SIGXCPU" "first interrupt" \
    "time limit disabled; execution state changed to TIMEOUT"
  expect_count limit out "successfully set CPU time limit" 1
  expect_no_verdict limit
  expect_both_blocks limit
  expect_last_line limit "execution state: TIMEOUT"
  # The signal comes when the process has used its second of CPU time (as
  # the kernel counts it; the shell's measure can differ by some ticks).
  awk '{ exit !($1 + $2 >= 0.5) }' "$work/cpu" ||
    fail limit "ended after $(cat "$work/cpu") s of CPU time (user, system), before the limit"
  ;;
mem_limit)
  if sanitized; then
    echo "skipped: a sanitizer build reserves more address space than any limit leaves"
    exit 77
  fi
  # The start-up (libraries, the engine threads' stacks) takes about 43 MB
  # of address space; 64 MB leave room for it but not for the search, whose
  # memory grows all the time, and too little for the 64 MB a thread's own
  # malloc arena reserves, so that all threads allocate from the main heap
  # whichever thread runs first.
  target=$(target_of "$work/endless.tts")
  run_bounded memout "$work/endless.tts" --target "$target" --stats --mem-limit 64
  expect_status memout 0
  expect_count memout out "successfully set softlimit for the process's virtual memory" 1
  expect_only_lines memout err "FATAL ERROR: forward exploration reached the memory limit" \
    "FATAL ERROR: backward exploration reached the memory limit"
  [ -s "$work/memout.err" ] || fail memout "no engine reported reaching the memory limit"
  expect_no_verdict memout
  expect_both_blocks memout
  expect_last_line memout "execution state: MEMOUT"
  ;;
one_interrupt)
  # In lockstep the backward search's verdict (safe, found at once) stands
  # only once the forward search has finished its epoch, which it never
  # does by itself: the verdict can come only after the interrupt has
  # stopped the forward search, whenever the interrupt comes.
  target=$(target_of "$work/forward_endless.tts")
  start sigint "$work/forward_endless.tts" --target "$target" --stats --deterministic --epoch 999999999:1 &&
    signal sigint INT
  collect sigint
  expect_status sigint 0
  expect_stderr sigint "Interrupted by signal SIGINT" "first interrupt" "stopping oracle" "$note_concurrent"
  # The forward search blocked every successor from then on and did not
  # finish; the backward search finished first and proved the target safe.
  expect_count sigint out "state blocked                   : yes" 1
  expect_count sigint out "fw finished first               : no" 1
  expect_count sigint out "bw finished first               : yes" 1
  expect_count sigint out "VERIFICATION SUCCESSFUL" 1
  expect_last_line sigint "execution state: SUCCESSFUL"
  ;;
two_interrupts)
  TSAN_OPTIONS=$(ends_at_once_tsan_options)
  export TSAN_OPTIONS
  target=$(target_of "$work/endless.tts")
  # The second interrupt only once the first has said what it did.
  start sigint2 "$work/endless.tts" --target "$target" --stats && signal sigint2 INT &&
    wait_until sigint2 "the first interrupt's note" has_line sigint2 err "$note_concurrent" &&
    signal sigint2 INT
  collect sigint2
  expect_status sigint2 5
  expect_stderr sigint2 "Interrupted by signal SIGINT" "first interrupt" "stopping oracle" "$note_concurrent" \
    "Interrupted by signal SIGINT" "second interrupt; terminate"
  expect_no_verdict sigint2
  grep -q '^execution state' "$work/sigint2.out" && fail sigint2 "the run ended normally"
  ;;
sigterm)
  target=$(target_of "$work/endless.tts")
  start sigterm "$work/endless.tts" --target "$target" --stats && signal sigterm TERM
  collect sigterm
  expect_status sigterm 5
  expect_stderr sigterm "Interrupted by signal SIGTERM" "first interrupt" \
    "terminating: both searches stop, no verdict" "terminated by SIGTERM; no verdict"
  expect_no_verdict sigterm
  expect_both_blocks sigterm
  expect_last_line sigterm "execution state: INTERRUPTED"
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
[ "$failures" = 0 ] || for name in limit memout sigint sigint2 sigterm; do
  [ -f "$work/$name.status" ] && show $name
done
finish
