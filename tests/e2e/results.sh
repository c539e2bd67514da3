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

"$here/token_ring.sh" 14 8 >"$work/long.tts"
"$here/token_ring.sh" 9 6 8 >"$work/forward_heavy.tts"
# One whose backward search alone takes a second or two (and more under a
# sanitizer), so that a Ctrl-C lands while it runs.
"$here/token_ring.sh" 10 7 8 >"$work/backward_heavy.tts"
target_of() { sed -n 's/^# expect: SAFE --target //p' "$1"; }
printf '1 2\n0 0 -> 0 1\n' >"$work/one_step.tts"
sanitized() { grep -qaE '__(asan|tsan)_init' "$kestrel"; }

# name | status | exit status | how the run is ended (run: to the end,
# sigint, sigterm: one SIGINT or SIGTERM once the engines run; sigint2: two
# SIGINTs) | arguments
# Rows about the engines run with --relax off, since the linear relaxation
# decides their safe models at once; one row has it decide. The first Ctrl-C
# stops the forward search only: in mode C the backward search still gives
# the verdict, in mode B nothing stops, in mode F the run has none.
rows=(
  "safe|SAFE|0|run|--relax off --check --target 1|2,2 $examples/lock.tts"
  "safe_relaxation|SAFE|0|run|--check --target 1|2,2 $examples/lock.tts"
  "unsafe|UNSAFE|10|run|--check --target 1|2,2 $examples/race.tts"
  "unsafe_forward|UNSAFE|10|run|--mode F --target 0|1 $work/one_step.tts"
  "timeout|TIMEOUT|0|run|--relax off --time-limit 1 --target $(target_of "$work/long.tts") $work/long.tts"
  "memout|MEMOUT|0|run|--relax off --mem-limit 64 --target $(target_of "$work/long.tts") $work/long.tts"
  "cut_short|UNKNOWN|0|run|--mode F --max_fw_width 1 --target 0|1 $work/one_step.tts"
  "input_error|ERROR|1|run|--target 0|1 $work/missing.tts"
  "option_error|ERROR|1|run|--no-such-option $work/one_step.tts"
  "terminate|INTERRUPTED|5|sigterm|--relax off --target $(target_of "$work/long.tts") $work/long.tts"
  "interrupt|INTERRUPTED|0|sigint|--relax off --mode F --target $(target_of "$work/forward_heavy.tts") $work/forward_heavy.tts"
  "interrupt_concurrent|SAFE|0|sigint|--relax off --mode C --target $(target_of "$work/backward_heavy.tts") $work/backward_heavy.tts"
  "interrupt_backward|SAFE|0|sigint|--relax off --mode B --target $(target_of "$work/backward_heavy.tts") $work/backward_heavy.tts"
  "second_interrupt|INTERRUPTED|5|sigint2|--relax off --target $(target_of "$work/long.tts") $work/long.tts"
)

# What the first Ctrl-C says on standard error, by row.
declare -A notes=(
  [interrupt]="the forward search stops; unless it has found the target, the run ends without a verdict; a second Ctrl-C ends it at once (exit status 5)"
  [interrupt_concurrent]="the forward search stops; the backward search goes on and gives the verdict; a second Ctrl-C ends the run at once (no verdict, exit status 5)"
  [interrupt_backward]="no forward search runs, so this stops nothing: the backward search goes on; a second Ctrl-C ends the run at once (no verdict, exit status 5)"
)

launch() { # NAME ARGS... : run kestrel in the background, pid in $pid
  local name=$1
  shift
  printf '%s\n' "$*" >"$work/$name.cmd"
  : >"$work/$name.err"
  "$kestrel" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null &
  pid=$!
}

run_row() { # NAME HOW ARGS...
  local name=$1 how=$2
  shift 2
  launch "$name" "$@"
  if [ "$how" != run ]; then
    # The engines start right after the SIGINT handler is installed (a
    # quiet run announces nothing): wait until the process catches SIGINT.
    local tries=0 caught
    while :; do
      caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
      [ -n "$caught" ] && (((16#$caught & 2) != 0)) && break
      tries=$((tries + 1))
      [ $tries -lt 500 ] || { fail "$name" "no SIGINT handler after 10 s"; break; }
      sleep 0.02
    done
    sleep 0.2
    local signal=${how#sig}
    kill "-${signal%2}" "$pid" 2>/dev/null || fail "$name" "the run had ended before the signal"
    [ "$how" = sigint2 ] && sleep 0.3 && { kill -INT "$pid" 2>/dev/null || fail "$name" "the run ended after one signal"; }
  fi
  wait "$pid"
  echo $? >"$work/$name.status"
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

# The relaxation decides the long ring, which no search decides within
# seconds: in mode C it races the forward search (which has run when the
# report is written), in mode B it is asked before the backward search
# (which then never starts).
for row in "C|relaxation True False" "B|relaxation False False"; do
  IFS="|" read -r mode want <<<"$row"
  name=relaxation_mode_$mode
  run_row "$name" run --quiet --json - --mode "$mode" --target "$(target_of "$work/long.tts")" "$work/long.tts"
  got=$(head -n 1 "$work/$name.out" | python3 -c 'import json,sys; r=json.loads(sys.stdin.readline())
print(r["decided_by"], r["forward"]["ran"], r["backward"]["ran"])' 2>&1)
  [ "$got" = "$want" ] || { fail "$name" "decided_by and the searches run: '$got', expected '$want'"; show "$name"; }
done
finish
