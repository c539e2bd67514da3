#!/usr/bin/env bash
# The model from standard input, and the files a run writes: no output
# lands on an input or on another output, a path that cannot be written is
# an input error before the search, a write that fails later is reported
# with the verdict kept, a witness is this run's or absent, and nothing is
# ever written beside standard input.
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

# With --quiet, a witness on standard output stays a valid witness: the
# final line goes to standard error then.
"$kestrel" --quiet --witness - --target '1|2,2' "$race" 2>"$work/quiet_witness.err" |
  "$checker" "$race" - >"$work/quiet_witness.out" 2>&1 ||
  { echo "FAIL: kestrel-check rejects the witness of --quiet --witness -: $(cat "$work/quiet_witness.out")"; failures=$((failures + 1)); }
[ "$(tail -n 1 "$work/quiet_witness.err")" = "VERIFICATION FAILED" ] ||
  { echo "FAIL: --quiet --witness - ends standard error with '$(tail -n 1 "$work/quiet_witness.err")'"; failures=$((failures + 1)); }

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

# No output lands on an input or on another output: each row names an
# output path that is an input (directly, through a link, as the target
# file, the trace read or standard input) or the path of another output.
# The run is an input error before anything is written: the inputs keep
# their bytes and no file appears or changes in the folder (a JSON report
# whose own path is refused is not written either).
table=$work/table
mkdir "$table"
printf '1 2\n0 0 -> 0 1\n' >"$table/in.tts"
printf "vars a b\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a >= 1, b = 0\ntarget b >= 1\n" >"$table/net.spec"
echo '0|1' >"$table/target.txt"
echo '0|1' >"$table/in.tts.trace"
ln -s in.tts "$table/link.tts"
ln "$table/in.tts" "$table/hard.tts"
in=$table/in.tts
refusals=(
  "json_is_input|it is the input file|--json $in --target 0|1 $in"
  "witness_is_input|it is the input file|--witness $in --target 0|1 $in"
  "witness_through_a_link|it is the input file|--witness $table/link.tts --target 0|1 $in"
  "witness_through_a_hard_link|it is the input file|--witness $table/hard.tts --target 0|1 $in"
  "json_through_dot_dot|it is the input file|--json $table/../table/in.tts --target 0|1 $in"
  "print_tts_is_input|it is the input file|--print-tts $table/net.spec $table/net.spec"
  "json_is_target_file|it is the target file|--json $table/target.txt --target $table/target.txt $in"
  "json_is_trace_read|it is the exploration trace read|--mode F --read-trace --json $in.trace --target 0|1 $in"
  "trace_is_target_file|it is the target file|--mode F --write-trace --target $in.trace $in"
  "json_is_a_graph_file|the search graphs are written there|--graph-type dot --json $in.fw-tree.dot --target 0|1 $in"
  "witness_is_a_graph_snapshot|the search graphs are written there|--graph-type dot --witness $in.bw-graph.it_00001-00000_final.dot --target 0|1 $in"
  "json_and_witness|the JSON report and the witness cannot both be written to $table/out|--json $table/out --witness $table/out --target 0|1 $in"
  "json_and_witness_on_standard_output|the JSON report and the witness cannot both be written to standard output|--json - --witness - --target 0|1 $in"
  "json_and_translation|the JSON report and the translated system cannot both be written to $table/out|--json $table/out --print-tts $table/out $table/net.spec"
)
snapshot() { (cd "$table" && find . -printf '%p %s %T@\n' | sort && md5sum in.tts net.spec target.txt in.tts.trace); }
snapshot >"$work/before"
for row in "${refusals[@]}"; do
  IFS='|' read -r name message _ <<<"$row"
  read -r -a argv <<<"${row#"$name|$message|"}"
  run "$name" "${argv[@]}"
  expect_status "$name" 1
  grep -qF "INPUT ERROR: " "$work/$name.out" && grep -qF -- "$message" "$work/$name.out" ||
    fail "$name" "no input error saying '$message'"
  snapshot | diff "$work/before" - >/dev/null || fail "$name" "a file in the folder was written: $(snapshot | diff "$work/before" -)"
done
# Standard input is an input too, and a command line the parser rejects
# gets no report on a path it names for something else.
piped json_is_standard_input "$in" --json /dev/stdin --target '0|1' -
expect_status json_is_standard_input 1
grep -qF "it is standard input" "$work/json_is_standard_input.out" || fail json_is_standard_input "not refused"
run json_is_input_bad_option --json "$in" --no-such-option "$in"
expect_status json_is_input_bad_option 1
grep -qF "the JSON report is not written to $in" "$work/json_is_input_bad_option.err" ||
  fail json_is_input_bad_option "no word on the report not written"
snapshot | diff "$work/before" - >/dev/null || fail json_is_input_bad_option "a file in the folder was written"

# Output paths that cannot be written end the run before the search.
for row in "no_dir|--witness|$work/missing/w" "dir|--json|$work"; do
  IFS='|' read -r name opt path <<<"$row"
  run "$name" "$opt" "$path" --target 0\|1 "$work/one_step.tts"
  expect_status "$name" 1
  grep -q "^INPUT ERROR: cannot write the" "$work/$name.out" || fail "$name" "no input error for the path"
  grep -q "Running coverability engine" "$work/$name.out" && fail "$name" "the search started"
done

# Writes that fail are reported on standard error (or, for a path refused
# before the search, as the input error) and in the JSON report's "error";
# a verdict already reached is kept. /dev/full fails every write; a folder,
# and a folder its user may not write (the run then drops root's rights,
# which would write anyway), are refused before the search.
json_field() { # FILE KEY
  python3 -c 'import json,sys; v = json.load(open(sys.argv[1]))[sys.argv[2]]; print("null" if v is None else v)' "$1" "$2" 2>&1
}
chmod 755 "$work" # the runs of the table may have dropped root's rights
mkdir -m 777 "$work/reports" "$work/ro"
cp "$race" "$work/ro/race.tts"
# The runs below may drop root's rights: they read a copy that every user
# can read, wherever the checkout lies.
cp "$race" "$work/race.tts"
chmod 644 "$work/race.tts"
user_race=$work/race.tts
chmod 555 "$work/ro"
as_user() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi; }
full="No space left on device"
failed_writes=(
  "witness_full|10|UNSAFE|cannot write the witness to /dev/full ($full)|--witness /dev/full --target 1|2,2 $user_race"
  "witness_standard_output_full|10|UNSAFE|cannot write the witness to standard output|--witness - --target 1|2,2 $user_race"
  "translation_full|1|ERROR|cannot write the translated system to /dev/full ($full)|--print-tts /dev/full $table/net.spec"
  "witness_directory|1|ERROR|cannot write the witness to $work/reports: it is a directory|--witness $work/reports --target 1|2,2 $user_race"
  "witness_read_only_folder|1|ERROR|cannot write the witness to $work/ro/w (Permission denied)|--witness $work/ro/w --target 1|2,2 $user_race"
  "graphs_read_only_folder|1|ERROR|cannot write the search graphs to $work/ro/race.tts.fw-tree.dot (Permission denied)|--graph-type dot --target 1|2,2 $work/ro/race.tts"
)
for row in "${failed_writes[@]}"; do
  IFS='|' read -r name code status message _ <<<"$row"
  read -r -a argv <<<"${row#"$name|$code|$status|$message|"}"
  report=$work/reports/$name.json
  printf '%s\n' "${argv[*]} --json $report" >"$work/$name.cmd"
  as_user "$kestrel" "${argv[@]}" --json "$report" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.status"
  if [[ $name == *standard_output_full ]]; then
    as_user "$kestrel" "${argv[@]}" --json "$report" >/dev/full 2>"$work/$name.err" </dev/null
    echo $? >"$work/$name.status"
  fi
  expect_status "$name" "$code"
  grep -qF -- "$message" "$work/$name.err" "$work/$name.out" || fail "$name" "no message '$message'"
  [ "$(json_field "$report" status)" = "$status" ] || fail "$name" "the report says $(json_field "$report" status)"
  [[ "$(json_field "$report" error)" == *"$message"* ]] || fail "$name" "the report's error is '$(json_field "$report" error)'"
  [ "$code" = 10 ] && [[ $name != *standard_output* ]] && ! grep -qx "VERIFICATION FAILED" "$work/$name.out" &&
    fail "$name" "the verdict was not printed"
done
run json_full --json /dev/full --target '1|2,2' "$race"
expect_status json_full 10
expect_count json_full out "VERIFICATION FAILED" 1
expect_count json_full err "cannot write the JSON report to /dev/full ($full)" 1
[ -c /dev/full ] || fail json_full "/dev/full is no longer a device"
ls "$work/ro" | grep -q tmp && fail witness_read_only_folder "a temporary file was left"
chmod 755 "$work/ro"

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
