#!/usr/bin/env bash
# Limits and signals hold wherever they arrive: while an input is read that
# is no text, never ends or is huge, in every mode, and in kestrel-check.
# Each row is a run that must end in its documented outcome; the guard only
# turns a run that does not stop into a failure, and no row measures how
# long a run takes. A row that needs a run still going when its signal
# comes reads a FIFO that the script keeps open and never writes to, and
# the signal goes once the handler is installed (SigCgt).
#
#   limits_hold.sh KESTREL KESTREL_CHECK EXAMPLES CASE
#
# CASE is one of
#   inputs    /dev/zero and /dev/urandom as the input file, standard input,
#             the target file, kestrel-check's model and witness: an input
#             error naming the file, at once (under -m 512 too)
#   streams   an endless stream of valid text on standard input: TIMEOUT
#             under -t, MEMOUT under -m (the JSON status and the last line)
#   signals   SIGTERM and the wall-clock limit while kestrel waits for
#             input, and each of kestrel-check's signals while it waits for
#             its witness
#   modes     a net whose backward predecessors hold a million threads,
#             under -t 3 in mode F: TIMEOUT or the verdict
#   pre       the same in modes C and B, whose backward search builds such
#             a predecessor
#   check     kestrel-check on a witness it would check for hours, under
#             -t 1 and SIGTERM; under -m, on an endless witness
set -u
kestrel=$1
checker=$2
examples=$3
case_name=$4
here=$(dirname "$0")
. "$here/check.sh"

# Messages name the program that ran (kestrel or kestrel-check).
fail() { # NAME MESSAGE
  echo "FAIL [$(cat "$work/$1.cmd")]: $2"
  failures=$((failures + 1))
}
show() { # NAME : everything a run left
  echo "--- stdout of $(cat "$work/$1.cmd")"
  cat "$work/$1.out"
  echo "--- stderr"
  cat "$work/$1.err"
  echo "--- exit status $(cat "$work/$1.status")"
}
command_line() { # NAME PROGRAM ARGS... : what a failure names
  local name=$1
  shift
  printf '%s\n' "$(basename "$1") ${*:2}" >"$work/$name.cmd"
}

guard=(timeout -s KILL 120)
sanitized() { grep -qaE '__(asan|tsan)_init' "$kestrel"; }

guarded() { # NAME INPUT PROGRAM ARGS... : run PROGRAM under the guard, standard input from INPUT
  local name=$1 input=$2
  shift 2
  command_line "$name" "$@"
  "${guard[@]}" "$@" <"$input" >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.status"
  killed "$name"
}

killed() { # NAME : the guard had to end the run
  [ "$(cat "$work/$1.status")" = 137 ] && fail "$1" "did not stop: killed by the guard"
}

expect_line() { # NAME STREAM PREFIX : some line of the stream starts with PREFIX
  grep -qF -- "$3" "$work/$1.$2" || { fail "$1" "no line with '$3' on std$2"; show "$1"; }
}

json_status() { # NAME : the status of the JSON report on the first line of standard output
  head -n 1 "$work/$1.out" | python3 -c 'import json, sys; print(json.load(sys.stdin)["status"])'
}

expect_json_end() { # NAME STATUS LAST-LINE EXIT-STATUS
  expect_status "$1" "$4"
  local got
  got=$(json_status "$1" 2>/dev/null)
  [ "$got" = "$2" ] || fail "$1" "JSON status '$got', expected $2"
  expect_last_line "$1" "$3"
}

# Waits until the process has its handler for SIGTERM (bit 15 of SigCgt).
wait_for_handler() { # NAME PID
  local tries=0 mask
  for ((;;)); do
    mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$2/status" 2>/dev/null)
    [ -n "$mask" ] && (((16#$mask >> 14) & 1)) && return 0
    tries=$((tries + 1))
    [ $tries -lt 6000 ] || { fail "$1" "no handler for SIGTERM after 2 minutes"; return 1; }
    sleep 0.02
  done
}

# NAME SIGNAL PROGRAM ARGS... : run PROGRAM reading a FIFO that stays open
# and silent (it is named by the argument "FIFO", or standard input when no
# argument is), send SIGNAL once its handler is installed ("none": no
# signal), and keep how it ended.
signal_while_waiting() {
  local name=$1 sig=$2 fifo=$work/$1.fifo arg args=() pid holder
  shift 2
  mkfifo "$fifo"
  for arg in "$@"; do [ "$arg" = FIFO ] && args+=("$fifo") || args+=("$arg"); done
  command_line "$name" "${args[@]}"
  sleep infinity >"$fifo" &
  holder=$!
  "${guard[@]}" "${args[@]}" <"$fifo" >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  # The guard's child is the program.
  local child=""
  until [ -n "$child" ]; do child=$(pgrep -P "$pid" | head -n 1); [ -n "$child" ] || sleep 0.02; done
  [ "$sig" = none ] || { wait_for_handler "$name" "$child" && kill -s "$sig" "$child"; }
  wait "$pid"
  echo $? >"$work/$name.status"
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  killed "$name"
}

race=$examples/race.tts
race_target=$(sed -n 's/^# expect: [A-Z]* --target //p' "$race")

case $case_name in
inputs)
  for device in /dev/zero /dev/urandom; do
    d=${device#/dev/}
    guarded "file_$d" /dev/null "$kestrel" --target '1|2' "$device"
    expect_status "file_$d" 1
    expect_line "file_$d" out "INPUT ERROR: cannot read from input file $device (a NUL byte at offset "
    guarded "stdin_$d" "$device" "$kestrel" --target '1|2' -
    expect_status "stdin_$d" 1
    expect_line "stdin_$d" out "INPUT ERROR: cannot read from standard input (a NUL byte at offset "
    guarded "spec_stdin_$d" "$device" "$kestrel" --format spec -
    expect_status "spec_stdin_$d" 1
    expect_line "spec_stdin_$d" out "INPUT ERROR: cannot read from standard input (a NUL byte at offset "
    guarded "target_$d" /dev/null "$kestrel" --target "$device" "$race"
    expect_status "target_$d" 1
    expect_line "target_$d" out "INPUT ERROR: cannot read from target input file $device (a NUL byte at offset "
    guarded "witness_$d" /dev/null "$checker" "$race" "$device"
    expect_status "witness_$d" 1
    expect_line "witness_$d" err "cannot read $device (a NUL byte at offset "
    guarded "witness_stdin_$d" "$device" "$checker" "$race" -
    expect_status "witness_stdin_$d" 1
    expect_line "witness_stdin_$d" err "cannot read standard input (a NUL byte at offset "
    guarded "model_$d" /dev/null "$checker" "$device" "$race"
    expect_status "model_$d" 1
    expect_line "model_$d" err "cannot read $device (a NUL byte at offset "
  done
  guarded zero_first_byte /dev/null "$kestrel" --quiet --json - --target '1|2' /dev/zero
  expect_json_end zero_first_byte ERROR "NO VERDICT: ERROR" 1
  expect_line zero_first_byte err "cannot read from input file /dev/zero (a NUL byte at offset 0, line 1: no text)"
  if ! sanitized; then
    guarded zero_mem_limit /dev/null "$kestrel" -m 512 --target '1|2' /dev/zero
    expect_status zero_mem_limit 1
    expect_line zero_mem_limit out "INPUT ERROR: cannot read from input file /dev/zero (a NUL byte at offset 0"
  fi
  ;;
streams)
  # One transition, repeated without end: valid text that never ends.
  endless_tts() { echo "2 2"; yes '0 0 -> 0 1'; }
  endless_spec() { printf 'vars a b\nrules\n'; yes "a >= 1 -> a' = a - 1, b' = b + 1;"; }
  stream() { # NAME GENERATOR ARGS... : kestrel reading the generator's text from standard input
    local name=$1 generator=$2
    shift 2
    command_line "$name" "$generator |" kestrel "$@"
    "$generator" | "${guard[@]}" "$kestrel" "$@" >"$work/$name.out" 2>"$work/$name.err"
    echo "${PIPESTATUS[1]}" >"$work/$name.status"
    killed "$name"
  }
  # A second of CPU time is spent long before the copy of standard input
  # reaches an eighth of the machine's memory, where it would be refused.
  stream tts_time endless_tts --quiet --json - -t 1 --target '0|1' -
  expect_json_end tts_time TIMEOUT "NO VERDICT: TIMEOUT" 0
  stream spec_time endless_spec --quiet --json - -t 1 --format spec -
  expect_json_end spec_time TIMEOUT "NO VERDICT: TIMEOUT" 0
  # A FIFO that no writer ever opens: the model, and an exploration trace
  # read beside a model. Nothing but the wall-clock limit can end the wait.
  mkfifo "$work/nowriter.tts"
  guarded fifo_model /dev/null "$kestrel" --quiet --json - --wall-limit 1 --target '0|1' "$work/nowriter.tts"
  expect_json_end fifo_model TIMEOUT "NO VERDICT: TIMEOUT" 0
  printf '2 2\n0 0 -> 0 1\n' >"$work/traced.tts"
  mkfifo "$work/traced.tts.trace"
  guarded fifo_trace /dev/null "$kestrel" --quiet --json - --wall-limit 1 -d FC --read-trace --target '0|1' \
    "$work/traced.tts"
  expect_json_end fifo_trace TIMEOUT "NO VERDICT: TIMEOUT" 0
  if sanitized; then
    echo "memory limits skipped: a sanitizer build reserves more address space than any limit leaves"
  else
    stream tts_memory endless_tts --quiet --json - -m 256 --target '0|1' -
    expect_json_end tts_memory MEMOUT "NO VERDICT: MEMOUT" 0
    expect_line tts_memory err "reading the input reached the memory limit"
    stream spec_memory endless_spec --quiet --json - -m 256 --format spec -
    expect_json_end spec_memory MEMOUT "NO VERDICT: MEMOUT" 0
  fi
  ;;
signals)
  # kestrel waits for the model, or for the target file, that never comes.
  for sig in TERM HUP ALRM; do
    signal_while_waiting "model_$sig" "$sig" "$kestrel" --quiet --json - --target '1|2' -
    expect_json_end "model_$sig" INTERRUPTED "NO VERDICT: INTERRUPTED" 5
    expect_line "model_$sig" err "terminated by SIG$sig; no verdict"
  done
  signal_while_waiting target_sigterm TERM "$kestrel" --quiet --json - --target FIFO "$race"
  expect_json_end target_sigterm INTERRUPTED "NO VERDICT: INTERRUPTED" 5
  # The wall-clock limit runs out while the model never comes.
  signal_while_waiting model_wall_limit none "$kestrel" --quiet --json - --wall-limit 1 --target '1|2' -
  expect_json_end model_wall_limit TIMEOUT "NO VERDICT: TIMEOUT" 0
  # kestrel-check waits for its witness: every signal stops it with 3.
  for row in "INT interrupted by SIGINT" "TERM terminated by SIGTERM" "HUP stopped by SIGHUP" \
    "ALRM stopped by SIGALRM" "XCPU the CPU time limit ran out (SIGXCPU)"; do
    sig=${row%% *}
    signal_while_waiting "check_$sig" "$sig" "$checker" "$race" -
    expect_status "check_$sig" 3
    expect_line "check_$sig" err "no answer: ${row#* }"
  done
  # The SMT-LIB export asks no stop callback: a signal ends it at once,
  # and nothing is written.
  signal_while_waiting export_sigterm TERM "$checker" --smtlib "$work/export.smt2" "$race" FIFO
  expect_status export_sigterm 3
  expect_line export_sigterm err "no answer: stopped by SIGTERM"
  [ -e "$work/export.smt2" ] && fail export_sigterm "the export left its output"
  ;;
modes | pre)
  # A rule that moves one token, from a million of them: every backward
  # predecessor of the target holds a million threads.
  printf '%s\n' 'vars a b' 'rules' "a >= 1 -> a' = a - 1, b' = b + 1;" 'init a = 1000000, b = 0' \
    'target b >= 1000000' >"$work/big.spec"
  modes=(F)
  [ "$case_name" = pre ] && modes=(C B)
  for mode in "${modes[@]}"; do
    guarded "big_$mode" /dev/null "$kestrel" --quiet -t 3 -d "$mode" "$work/big.spec"
    case "$(cat "$work/big_$mode.status"):$(tail -n 1 "$work/big_$mode.out")" in
    "0:NO VERDICT: TIMEOUT" | "10:VERIFICATION FAILED") ;;
    *) fail "big_$mode" "ended in neither TIMEOUT nor the verdict" && show "big_$mode" ;;
    esac
  done
  ;;
check)
  # An invariant that a check compares with all of its states for each of
  # its states: a million of them take the checker hours. The witness holds
  # (the last state covers every state with the threads in locals 0 and 1),
  # so nothing but the limit or the signal can end the check early.
  printf '1 3\n0 1 -> 0 0\n' >"$work/slow.tts"
  {
    printf 'kestrel witness 1\ntarget 0|2\ninitial 0 0 many\nverdict safe\ninvariant 1000001\n'
    yes 'state 0|1' | head -n 1000000
    printf 'state 0| omega 0,1\nend\n'
  } >"$work/slow.w"
  guarded slow_time /dev/null "$checker" -t 1 "$work/slow.tts" "$work/slow.w"
  expect_status slow_time 3
  expect_line slow_time err "no answer: the time limit of 1 s ran out"
  signal_while_waiting slow_sigterm TERM "$checker" "$work/slow.tts" "$work/slow.w"
  expect_status slow_sigterm 3
  expect_line slow_sigterm err "no answer: terminated by SIGTERM"
  if sanitized; then
    echo "memory limit skipped: a sanitizer build reserves more address space than any limit leaves"
  else
    endless_witness() { printf 'kestrel witness 1\ntarget 1|2\ninitial 0 0 many\nverdict safe\nbasis 1\n'; yes 'state 1|2'; }
    endless_witness | "${guard[@]}" "$checker" -m 256 "$race" - >"$work/endless.out" 2>"$work/endless.err"
    echo "${PIPESTATUS[1]}" >"$work/endless.status"
    command_line endless endless_witness "|" kestrel-check -m 256 "$race" -
    killed endless
    expect_status endless 3
    expect_line endless err "no answer: the memory limit of 256 MB was reached"
  fi
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
finish
