#!/usr/bin/env bash
# The model from standard input, and the files a run writes: a path that
# cannot be written is an input error before the search, a witness is this
# run's or absent, and nothing is ever written beside standard input.
#
#   outputs.sh KESTREL KESTREL_CHECK EXAMPLES_DIR
set -u
kestrel=$1
checker=$2
examples=$3
here=$(dirname "$0")
. "$here/check.sh"

race=$examples/race.tts
printf '1 2\n0 0 -> 0 1\n' >"$work/one_step.tts"

piped() { # NAME INPUT ARGS... : like run, with INPUT on standard input
  local name=$1 input=$2
  shift 2
  printf '%s\n' "$* < $input" >"$work/$name.cmd"
  "$kestrel" "$@" <"$input" >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.status"
}

# A model from a pipe: the verdict, a witness that the checker confirms
# against the same model, and the evidence checked in the run (which reads
# the model a second time).
piped pipe "$race" --check --witness "$work/pipe.witness" --target '1|2,2' -
expect_status pipe 10
expect_count pipe out "Input file - successfully opened" 1
expect_count pipe out "VERIFICATION FAILED" 1
expect_count pipe out "evidence checked" 1
"$checker" "$race" "$work/pipe.witness" >/dev/null || fail pipe "kestrel-check rejects the witness"
piped pipe_safe "$examples/lock.tts" --quiet --mode B --target '1|2,2' -
expect_status pipe_safe 0
expect_last_line pipe_safe "VERIFICATION SUCCESSFUL"

# Files named after the input are refused for standard input and /dev paths.
for row in "graph|--graph-type dot|-" "trace|--mode F --write-trace|-" "dev_trace|--mode F --write-trace|/dev/stdin"; do
  IFS='|' read -r name opts input <<<"$row"
  read -r -a argv <<<"$opts"
  piped "$name" "$race" "${argv[@]}" --target '1|2,2' "$input"
  expect_status "$name" 1
  grep -q "^INPUT ERROR: search graphs and exploration traces are written beside the input file" "$work/$name.out" ||
    fail "$name" "not refused as an input error"
done
ls /dev/stdin.* /proc/self/fd/*.trace 2>/dev/null && fail dev_trace "a file was written under /dev or /proc"

# Output paths that cannot be written end the run before the search.
for row in "no_dir|--witness|$work/missing/w" "dir|--json|$work" "is_input|--witness|$work/one_step.tts"; do
  IFS='|' read -r name opt path <<<"$row"
  run "$name" "$opt" "$path" --target 0\|1 "$work/one_step.tts"
  expect_status "$name" 1
  grep -q "^INPUT ERROR: cannot write the" "$work/$name.out" || fail "$name" "no input error for the path"
  grep -q "Running coverability engine" "$work/$name.out" && fail "$name" "the search started"
done
[ "$(head -1 "$work/one_step.tts")" = "1 2" ] || fail is_input "the input file was overwritten"

# A witness is replaced by this run's, and removed by a run without verdict.
echo "an older witness" >"$work/w"
run verdict --witness "$work/w" --target 0\|1 "$work/one_step.tts"
expect_status verdict 10
"$checker" "$work/one_step.tts" "$work/w" >/dev/null || fail verdict "the witness is not this run's"
run cut_short --witness "$work/w" --json "$work/cut.json" --mode F --max_fw_width 1 --target 0\|1 "$work/one_step.tts"
expect_status cut_short 0
[ -e "$work/w" ] && fail cut_short "the witness of an earlier run is still there"
status=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["status"])' "$work/cut.json")
[ "$status" = UNKNOWN ] || fail cut_short "the JSON report says $status"
ls "$work"/w.tmp.* 2>/dev/null && fail verdict "a temporary file was left"
finish
