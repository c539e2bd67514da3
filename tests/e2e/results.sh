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
target_of() { sed -n 's/^# expect: SAFE --target //p' "$1"; }
printf '1 2\n0 0 -> 0 1\n' >"$work/one_step.tts"
sanitized() { grep -qaE '__(asan|tsan)_init' "$kestrel"; }

# name | status | exit status | how the run is ended (run: to the end,
# sigint, sigterm: one SIGINT or SIGTERM once the engines run) | arguments
# Rows about the engines run with --relax off, since the linear relaxation
# decides their safe models at once; one row has it decide.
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
  if [ "$how" = sigint ] || [ "$how" = sigterm ]; then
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
    kill "-${how#sig}" "$pid" 2>/dev/null || fail "$name" "the run had ended before the signal"
  fi
  wait "$pid"
  echo $? >"$work/$name.status"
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
finish
