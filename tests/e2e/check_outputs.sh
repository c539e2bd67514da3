#!/usr/bin/env bash
# The file kestrel-check writes (--smtlib OUT) by kestrel's rules: never
# onto an input (the model, the witness, what standard input reads from),
# seen through symbolic and hard links; a refused or unwritable path is an
# error (status 1, its reason, nothing written anywhere); a device is
# written in place; a write that fails leaves the old file; OUT is replaced
# whole, keeping its mode, and a link to it stays a link.
#
#   check_outputs.sh KESTREL_CHECK KESTREL EXAMPLES_DIR
set -u
checker=$1
kestrel=$2
examples=$3
here=$(dirname "$0")
. "$here/check.sh"

fail() { # NAME MESSAGE
  echo "FAIL [$(cat "$work/$1.cmd")]: $2"
  failures=$((failures + 1))
}

check() { # NAME STDIN STDOUT ARGS... : run kestrel-check, keep what it printed
  local name=$1 input=$2 output=$3
  shift 3
  printf '%s\n' "kestrel-check $* < $input > $output" >"$work/$name.cmd"
  "$checker" "$@" <"$input" >"$output" 2>"$work/$name.err"
  echo $? >"$work/$name.status"
  [ "$output" = "$work/$name.out" ] || : >"$work/$name.out"
}

# The inputs: a model, its witness, links to each; nothing else is ever
# written into their folder.
t=$work/inputs
mkdir "$t"
cp "$examples/race.tts" "$t/race.tts"
"$kestrel" --quiet --witness "$t/race.w" --target '1|2,2' "$t/race.tts" >/dev/null 2>&1
[ -s "$t/race.w" ] || { echo "FAIL: no witness to start from"; exit 1; }
ln -s race.tts "$t/model_link"
ln -s race.w "$t/witness_link"
ln "$t/race.tts" "$t/model_hard"
ln "$t/race.w" "$t/witness_hard"
mkdir "$t/folder"
snapshot() { (cd "$t" && find . -printf '%p %y %s %T@\n' | sort && md5sum race.tts race.w); }
snapshot >"$work/before"

obligations="cannot write the SMT-LIB obligations to"
# NAME | STATUS | MESSAGE ON STANDARD ERROR | STANDARD INPUT | STANDARD OUTPUT | OUT
rows=(
  "onto_the_model|1|$obligations $t/race.tts: it is the model|/dev/null|-|$t/race.tts"
  "onto_the_witness|1|$obligations $t/race.w: it is the witness|/dev/null|-|$t/race.w"
  "model_through_a_symbolic_link|1|$obligations $t/model_link: it is the model|/dev/null|-|$t/model_link"
  "witness_through_a_symbolic_link|1|$obligations $t/witness_link: it is the witness|/dev/null|-|$t/witness_link"
  "model_through_a_hard_link|1|$obligations $t/model_hard: it is the model|/dev/null|-|$t/model_hard"
  "witness_through_a_hard_link|1|$obligations $t/witness_hard: it is the witness|/dev/null|-|$t/witness_hard"
  "model_through_dot_dot|1|$obligations $t/folder/../race.tts: it is the model|/dev/null|-|$t/folder/../race.tts"
  "onto_standard_inputs_file|1|$obligations $t/race.w: it is standard input|$t/race.w|-|$t/race.w"
  "standard_input_through_a_link|1|$obligations $t/witness_link: it is standard input|$t/race.w|-|$t/witness_link"
  "standard_input_through_dev_stdin|1|$obligations /dev/stdin: it is standard input|$t/race.w|-|/dev/stdin"
  "a_directory|1|$obligations $t/folder: it is a directory|/dev/null|-|$t/folder"
  "a_missing_folder|1|$obligations $t/missing/out.smt2 (No such file or directory)|/dev/null|-|$t/missing/out.smt2"
  "dev_full|1|$obligations /dev/full (No space left on device)|/dev/null|-|/dev/full"
  "standard_output_full|1|$obligations standard output|/dev/null|/dev/full|-"
  "dev_null|0||/dev/null|-|/dev/null"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name status message input output out <<<"$row"
  witness=$t/race.w
  [ "$input" = "$t/race.w" ] && witness=-
  [ "$output" = - ] && output=$work/$name.out
  check "$name" "$input" "$output" --smtlib "$out" "$t/race.tts" "$witness"
  expect_status "$name" "$status"
  if [ -n "$message" ]; then
    [ "$(cat "$work/$name.err")" = "$checker: $message" ] ||
      fail "$name" "standard error is '$(cat "$work/$name.err")', expected '$checker: $message'"
    [ -s "$work/$name.out" ] && fail "$name" "something was written to standard output: $(head -c 200 "$work/$name.out")"
  else
    [ -s "$work/$name.err" ] && fail "$name" "standard error: $(cat "$work/$name.err")"
  fi
  snapshot | diff "$work/before" - >/dev/null || fail "$name" "the inputs' folder changed: $(snapshot | diff "$work/before" -)"
done
[ -c /dev/null ] && [ -c /dev/full ] || fail dev_null "/dev/null or /dev/full is no longer a device"
grep -qx "wrote 2 obligation(s) to /dev/null: 1 hold when unsat, 1 when sat" "$work/dev_null.out" ||
  fail dev_null "no line on the obligations written: $(cat "$work/dev_null.out")"

# Written: the same text as on standard output, into a new file, over an
# old one (its mode kept), and through a symbolic link (which stays one).
o=$work/outputs
mkdir "$o"
check reference /dev/null "$work/reference.smt2" --smtlib - "$t/race.tts" "$t/race.w"
expect_status reference 0
grep -q "check-sat" "$work/reference.smt2" || fail reference "no obligation on standard output"
echo "an older file" >"$o/old.smt2"
chmod 600 "$o/old.smt2"
echo "the link's target" >"$o/target.smt2"
ln -s target.smt2 "$o/link.smt2"
for out in new.smt2 old.smt2 link.smt2; do
  name=write_${out%.smt2}
  check "$name" /dev/null "$work/$name.out" --smtlib "$o/$out" "$t/race.tts" "$t/race.w"
  expect_status "$name" 0
  cmp -s "$work/reference.smt2" "$o/$out" || fail "$name" "$out does not hold the obligations"
done
[ "$(stat -c %a "$o/old.smt2")" = 600 ] || fail write_old "the mode became $(stat -c %a "$o/old.smt2")"
[ -L "$o/link.smt2" ] || fail write_link "the symbolic link was replaced by a file"
ls "$o" | grep -q tmp && fail write_new "a temporary file was left: $(ls "$o")"

# A write that fails half-way (the file size limit, its signal ignored)
# leaves the old file whole and no temporary beside it.
printf 'the old obligations\n' >"$o/limited.smt2"
cp "$o/limited.smt2" "$work/limited.before"
printf '%s\n' "kestrel-check --smtlib $o/limited.smt2 (ulimit -f 1)" >"$work/size_limit.cmd"
(
  trap '' XFSZ
  ulimit -f 1
  exec "$checker" --smtlib "$o/limited.smt2" "$t/race.tts" "$t/race.w"
) >"$work/size_limit.out" 2>"$work/size_limit.err"
echo $? >"$work/size_limit.status"
expect_status size_limit 1
[ "$(cat "$work/size_limit.err")" = "$checker: $obligations $o/limited.smt2 (File too large)" ] ||
  fail size_limit "standard error is '$(cat "$work/size_limit.err")'"
cmp -s "$work/limited.before" "$o/limited.smt2" || fail size_limit "the old file changed"
ls "$o" | grep -q tmp && fail size_limit "a temporary file was left: $(ls "$o")"
[ "$(stat -c %s "$work/reference.smt2")" -gt 1024 ] ||
  fail size_limit "the obligations fit within the limit, so the write could not fail"

# A folder its user may not write is refused before anything is read (the
# run drops root's rights, which would write anyway).
chmod 755 "$work" "$t"
chmod 644 "$t/race.tts" "$t/race.w"
mkdir -m 555 "$work/read_only"
as_user() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi; }
printf '%s\n' "kestrel-check --smtlib $work/read_only/out.smt2 (as another user)" >"$work/read_only.cmd"
as_user "$checker" --smtlib "$work/read_only/out.smt2" "$t/race.tts" "$t/race.w" >"$work/read_only.out" \
  2>"$work/read_only.err" </dev/null
echo $? >"$work/read_only.status"
expect_status read_only 1
[ "$(cat "$work/read_only.err")" = "$checker: $obligations $work/read_only/out.smt2 (Permission denied)" ] ||
  fail read_only "standard error is '$(cat "$work/read_only.err")'"
[ -z "$(ls "$work/read_only")" ] || fail read_only "a file was left: $(ls "$work/read_only")"
finish
