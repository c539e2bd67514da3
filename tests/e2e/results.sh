#!/usr/bin/env bash
# Every way a run can end, read as a script reads it: each row runs kestrel
# with --quiet --json - and checks the parsed report, the final line and the
# exit status (result_check.py); each row runs again without --quiet and
# with the report in a file, where standard output must keep its default
# lines (a verdict line exactly for a verdict) and the file the same status.
#
#   results.sh KESTREL EXAMPLES_DIR
set -u
kestrel=$1
examples=$2
here=$(dirname "$0")
. "$here/check.sh"

. "$here/live_runs.sh"

# Runs that no search ends by itself (binary_counter.sh, run with
# --i-single): the signal rows act on them while they go, and the limit
# rows cannot end in a verdict. In the second model the backward search
# and the relaxation decide at once while the forward search never ends.
"$here/binary_counter.sh" 60 >"$work/endless.tts"
"$here/binary_counter.sh" 60 unreachable >"$work/forward_endless.tts"
target_of() { sed -n 's/^# expect: [A-Z]* --target //p' "$1"; }
endless="--i-single --target $(target_of "$work/endless.tts") $work/endless.tts"
forward_endless="--i-single --target $(target_of "$work/forward_endless.tts") $work/forward_endless.tts"
# In lockstep the backward search's verdict stands only once the forward
# search has finished its epoch, which this one never does by itself: the
# verdict comes only after a Ctrl-C has stopped the forward search.
lockstep="--deterministic --epoch 999999999:1"
printf '1 2\n0 0 -> 0 1\n' >"$work/one_step.tts"
sanitized() { grep -qaE '__(asan|tsan)_init' "$kestrel"; }

# name | status | exit status | how the run is ended (run: to the end,
# sigint, sigterm: one SIGINT or SIGTERM once the search runs; sigint2: two
# SIGINTs, the second once the first has said what it did; sigint_sigterm:
# a SIGINT, then a SIGTERM once the SIGINT has said what it did) | arguments
# Rows about the engines run with --relax off, since the linear relaxation
# decides their safe models at once; one row has it decide. The first Ctrl-C
# stops the forward search only: in mode C the backward search still gives
# the verdict, in mode B nothing stops (the backward search goes on until
# the SIGTERM; backward_goes_on below watches it), in mode F the run has
# none.
rows=(
  "safe|SAFE|0|run|--relax off --check --target 1|2,2 $examples/lock.tts"
  "safe_relaxation|SAFE|0|run|--check --target 1|2,2 $examples/lock.tts"
  "unsafe|UNSAFE|10|run|--check --target 1|2,2 $examples/race.tts"
  "unsafe_forward|UNSAFE|10|run|--mode F --target 0|1 $work/one_step.tts"
  "timeout|TIMEOUT|0|run|--relax off --time-limit 1 $endless"
  "memout|MEMOUT|0|run|--relax off --mem-limit 64 $endless"
  "cut_short|UNKNOWN|0|run|--mode F --max_fw_width 1 --target 0|1 $work/one_step.tts"
  "input_error|ERROR|1|run|--target 0|1 $work/missing.tts"
  "option_error|ERROR|1|run|--no-such-option $work/one_step.tts"
  "terminate|INTERRUPTED|5|sigterm|--relax off $endless"
  "interrupt|INTERRUPTED|0|sigint|--relax off --mode F $endless"
  "interrupt_concurrent|SAFE|0|sigint|--relax off --mode C $lockstep $forward_endless"
  "interrupt_backward|INTERRUPTED|5|sigint_sigterm|--relax off --mode B $endless"
  "second_interrupt|INTERRUPTED|5|sigint2|--relax off $endless"
  "hangup|INTERRUPTED|5|sighup|--relax off $endless"
  "alarm|INTERRUPTED|5|sigalrm|--relax off $endless"
  "user_signal_1|INTERRUPTED|5|sigusr1|--relax off $endless"
  "user_signal_2|INTERRUPTED|5|sigusr2|--relax off $endless"
  "timeout_after_interrupt|TIMEOUT|0|sigint_sigxcpu|--relax off $endless"
  "wall_limit|TIMEOUT|0|run|--relax off --wall-limit 1 $endless"
)

# The line on standard error that names the signal which ended the run, by row.
declare -A ended_by=(
  [terminate]="terminated by SIGTERM; no verdict"
  [hangup]="terminated by SIGHUP; no verdict"
  [alarm]="terminated by SIGALRM; no verdict"
  [user_signal_1]="terminated by SIGUSR1; no verdict"
  [user_signal_2]="terminated by SIGUSR2; no verdict"
  [timeout_after_interrupt]="time limit disabled; execution state changed to TIMEOUT"
  [wall_limit]="wall-clock limit reached; execution state changed to TIMEOUT"
)

# What the first Ctrl-C says on standard error, by row.
declare -A notes=(
  [interrupt]="the forward search stops; unless it has found the target, the run ends without a verdict; a second Ctrl-C ends it at once (exit status 5)"
  [interrupt_concurrent]="the forward search stops; the backward search goes on and gives the verdict; a second Ctrl-C ends the run at once (no verdict, exit status 5)"
  [interrupt_backward]="no forward search runs, so this stops nothing: the backward search goes on; a second Ctrl-C ends the run at once (no verdict, exit status 5)"
  [second_interrupt]="the forward search stops; the backward search goes on and gives the verdict; a second Ctrl-C ends the run at once (no verdict, exit status 5)"
  [timeout_after_interrupt]="the forward search stops; the backward search goes on and gives the verdict; a second Ctrl-C ends the run at once (no verdict, exit status 5)"
)

run_row() { # NAME HOW ARGS...
  local name=$1 how=$2
  shift 2
  if [ "$how" = run ]; then
    launch "$name" "$@"
  else
    # The progress table's thread starts with the search, in every mode
    # (a quiet run prints no table): the signal comes once the search runs.
    local tsan=${TSAN_OPTIONS:-}
    case $how in sigint2 | sigint_sigterm) tsan=$(ends_at_once_tsan_options) ;; esac
    TSAN_OPTIONS=$tsan launch "$name" --progress 3600000 "$@"
    wait_until "$name" "the search to start (a second thread)" searching && end_by "$name" "$how"
  fi
  collect "$name"
}

end_by() { # NAME HOW : the signals of HOW to the running search
  local name=$1 how=$2
  case $how in
  sigterm) signal "$name" TERM ;;
  sigint) signal "$name" INT ;;
  sighup) signal "$name" HUP ;;
  sigalrm) signal "$name" ALRM ;;
  sigusr1) signal "$name" USR1 ;;
  sigusr2) signal "$name" USR2 ;;
  sigint2 | sigint_sigterm | sigint_sigxcpu)
    # The second signal once the first one has been told; SIGXCPU is what
    # the kernel sends when the CPU limit runs out, sent here at a chosen
    # moment instead of waiting for a limit.
    signal "$name" INT &&
      wait_until "$name" "the first Ctrl-C's note" has_line "$name" err "${notes[${name%.file}]}" || return
    case $how in
    sigint2) signal "$name" INT ;;
    sigint_sigterm) signal "$name" TERM ;;
    sigint_sigxcpu) signal "$name" XCPU ;;
    esac
    ;;
  esac
}

# A second interrupt with the report in a file: the file holds this run's
# report of the interrupted run, never an empty one or the older report,
# and no temporary file is left beside it.
second_interrupt_to_file() { # NAME ARGS...
  local name=$1.file
  shift
  echo '{"status": "an older report"}' >"$work/$name.json"
  run_row "$name" sigint2 --json "$work/$name.json" "$@"
  expect_status "$name" 5
  local got
  got=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["status"])' "$work/$name.json" 2>&1)
  [ "$got" = INTERRUPTED ] || fail "$name" "the report file says '$got', expected INTERRUPTED"
  ls "$work/$name.json".tmp.* 2>/dev/null && fail "$name" "a temporary file was left"
}

for row in "${rows[@]}"; do
  IFS="|" read -r name status code how _ <<<"$row"
  # The argument field holds targets with "|": rejoin what read split off.
  args=${row#"$name|$status|$code|$how|"}
  if [ "$name" = memout ] && sanitized; then
    echo "skipped row $name: a sanitizer build reserves more address space than any limit leaves"
    continue
  fi
  read -r -a argv <<<"$args"
  run_row "$name" "$how" --quiet --json - "${argv[@]}"
  if ! python3 "$here/result_check.py" "$work/$name.out" "$status" "$code" "$(cat "$work/$name.status")"; then
    fail "$name" "the quiet report does not match (above)"
    show "$name"
  fi
  if [ -n "${notes[$name]:-}" ] && [ "$(count_lines "$name" err "${notes[$name]}")" != 1 ]; then
    fail "$name" "the first Ctrl-C does not say what it did"
    show "$name"
  fi
  if [ -n "${ended_by[$name]:-}" ] && [ "$(count_lines "$name" err "${ended_by[$name]}")" != 1 ]; then
    fail "$name" "standard error does not say what ended the run ('${ended_by[$name]}')"
    show "$name"
  fi
  [ "$how" = sigint2 ] && second_interrupt_to_file "$name" "${argv[@]}"
  [ "$how" = run ] || continue
  # Default output with the report in a file.
  run_row "$name.plain" "$how" --json "$work/$name.json" "${argv[@]}"
  expect_status "$name.plain" "$code"
  got=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["status"])' "$work/$name.json" 2>&1)
  [ "$got" = "$status" ] || fail "$name.plain" "the report file says '$got', expected $status"
  verdicts=$(grep -c '^VERIFICATION' "$work/$name.plain.out")
  case $status in
  SAFE | UNSAFE) [ "$verdicts" = 1 ] || fail "$name.plain" "$verdicts verdict lines, expected 1" ;;
  *) [ "$verdicts" = 0 ] || fail "$name.plain" "a verdict line without a verdict" ;;
  esac
  grep -q '^NO VERDICT' "$work/$name.plain.out" && fail "$name.plain" "the quiet line in the default output"
done

# Mode B: the first Ctrl-C stops nothing. A run with its progress table:
# once the Ctrl-C has said so, a row printed after its note shows more
# backward iterations than the first row printed after it; a SIGTERM then
# ends the run at once like a second Ctrl-C, with this run's report in the
# file.
backward_goes_on() { # NAME ARGS...
  local name=$1 rows first failed_before=$failures
  shift
  echo '{"status": "an older report"}' >"$work/$name.json"
  TSAN_OPTIONS=$(ends_at_once_tsan_options) launch "$name" --progress 20 --json "$work/$name.json" "$@"
  if wait_until "$name" "a progress row with backward iterations" rows_exceed "$name" BItrs 0 &&
    signal "$name" INT &&
    wait_until "$name" "the first Ctrl-C's note" has_line "$name" err "${notes[interrupt_backward]}"; then
    rows=$(row_count "$name")
    if wait_until "$name" "a progress row after the first Ctrl-C's note" rows_more_than "$name" "$rows"; then
      first=$(column_values "$name" BItrs | sed -n "$((rows + 1))p")
      wait_until "$name" "a later row with more than $first backward iterations" \
        rows_exceed "$name" BItrs "$first" $((rows + 1)) && signal "$name" TERM
    fi
  fi
  collect "$name"
  expect_status "$name" 5
  diff <(printf '%s\n' "Interrupted by signal SIGINT" "first interrupt" "stopping oracle" \
    "${notes[interrupt_backward]}" "Interrupted by signal SIGTERM" "second interrupt; terminate") \
    "$work/$name.err" >/dev/null || fail "$name" "standard error is not that of a Ctrl-C and then a SIGTERM"
  grep -q '^VERIFICATION' "$work/$name.out" && fail "$name" "a verdict was printed"
  local got
  got=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["status"])' "$work/$name.json" 2>&1)
  [ "$got" = INTERRUPTED ] || fail "$name" "the report file says '$got', expected INTERRUPTED"
  ls "$work/$name.json".tmp.* 2>/dev/null && fail "$name" "a temporary file was left"
  [ "$failures" = "$failed_before" ] || show "$name"
}
backward_goes_on backward_goes_on --relax off --mode B $endless

# The relaxation decides a target that no forward search decides: in mode C
# it races the forward search (which has run when the report is written),
# in mode B it is asked before the backward search (which then never
# starts).
for row in "C|relaxation True False" "B|relaxation False False"; do
  IFS="|" read -r mode want <<<"$row"
  name=relaxation_mode_$mode
  read -r -a argv <<<"$forward_endless"
  run_row "$name" run --quiet --json - --mode "$mode" "${argv[@]}"
  got=$(head -n 1 "$work/$name.out" | python3 -c 'import json,sys; r=json.loads(sys.stdin.readline())
print(r["decided_by"], r["forward"]["ran"], r["backward"]["ran"])' 2>&1)
  [ "$got" = "$want" ] || { fail "$name" "decided_by and the searches run: '$got', expected '$want'"; show "$name"; }
done

# Standard output a pipe whose reader has gone (closed before the run
# starts, so that every write fails whatever the timing): SIGPIPE does not end
# the run; it gives its verdict's status and writes the report, which names
# the failed output.
name=closed_pipe
printf '%s\n' "--stats --json $work/$name.json --target 1|2,2 $examples/race.tts, reader gone" >"$work/$name.cmd"
python3 - "$kestrel" "$work/$name.json" "$examples/race.tts" >"$work/$name.out" 2>"$work/$name.err" <<'PY'
import os, subprocess, sys
kestrel, report, model = sys.argv[1:4]
read_end, write_end = os.pipe()
os.close(read_end)
status = subprocess.run([kestrel, "--stats", "--json", report, "--target", "1|2,2", model],
                        stdout=write_end, stderr=subprocess.DEVNULL).returncode
print(status)
PY
got=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(r["status"], r["exit_status"], r["error"])' \
  "$work/$name.json" 2>&1)
[ "$(cat "$work/$name.out")" = 10 ] || fail "$name" "exit status $(cat "$work/$name.out"), expected 10"
[ "$got" = "UNSAFE 10 cannot write to standard output (Broken pipe)" ] ||
  fail "$name" "the report says '$got', expected the verdict and the failed standard output"
finish
