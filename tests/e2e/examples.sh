#!/usr/bin/env bash
# Runs every example model in every mode and checks the verdict.
#
#   examples.sh KESTREL EXAMPLES_DIR [ORACLE [KESTREL_CHECK]]
#
# Each examples/*.tts carries one line
#   # expect: SAFE|UNSAFE ARGS...
# with the arguments that pose its question (target, initial state). SAFE
# means "VERIFICATION SUCCESSFUL" with exit status 0, UNSAFE "VERIFICATION
# FAILED" with 10. Every mode runs with --stats, so each run must also show
# the statistics block of every engine the mode runs, its time line, the
# verdict just before the last line "execution state: SUCCESSFUL", and on
# standard error only the coverability messages of the engines that found
# the target. Every run also asks for its evidence (--check, --witness): the
# line "evidence checked" must follow the verdict, and with KESTREL_CHECK the
# witness file must pass the stand-alone checker as well. Lines that two threads wrote into each other at the same time
# (the driver's notes, the engines' messages) are separated first. With ORACLE (the independent checker),
# the expected verdict itself is checked against it too.
set -u
kestrel=$1
examples=$2
oracle=${3:-}
checker=${4:-}
. "$(dirname "$0")/check.sh"

fw_found="Forward trace to target covering state found"

check_verdict() { # NAME EXPECTED : the verdict, its evidence and the stand-alone check
  local name=$1 expected=$2
  local verdict="VERIFICATION SUCCESSFUL" other="VERIFICATION FAILED" status=0
  if [ "$expected" = UNSAFE ]; then
    verdict="VERIFICATION FAILED" other="VERIFICATION SUCCESSFUL" status=10
  fi
  expect_status "$name" $status
  expect_count "$name" out "$verdict" 1
  expect_count "$name" out "$other" 0
  expect_last_line "$name" "execution state: SUCCESSFUL"
  [ "$(tail -n 3 "$work/$name.out" | paste -sd '/')" = "$verdict/evidence checked/execution state: SUCCESSFUL" ] ||
    fail "$name" "the verdict and 'evidence checked' are not the lines before the execution state"
  if [ -n "$checker" ]; then
    "$checker" "$model" "$work/$name.witness" >"$work/$name.check" 2>&1 ||
      fail "$name" "the stand-alone checker rejects the witness: $(cat "$work/$name.check")"
    grep -qF "witness confirmed: $verdict" "$work/$name.check" ||
      fail "$name" "the stand-alone checker confirms another verdict: $(cat "$work/$name.check")"
  fi
}

check_mode() { # NAME MODE EXPECTED TARGET
  local name=$1 mode=$2 expected=$3 target=$4
  local bw_found="Backward trace to coverable state found; target $target is coverable"
  local fw=0 bw=0 times=conc
  case $mode in
    F) fw=1 times=fw ;;
    B) bw=1 times=bw ;;
    FB) fw=1 bw=1 times="fw bw" ;;
    C | FC) fw=1 bw=1 ;;
  esac
  check_verdict "$name" "$expected"
  expect_count "$name" out "Forward statistics:" $fw
  expect_count "$name" out "Backward statistics:" $bw
  local got_times
  got_times=$(sed -nE 's/^total time \(([a-z]+)\): [0-9].*/\1/p' "$work/$name.out" | paste -sd ' ')
  [ "$got_times" = "$times" ] || fail "$name" "time lines for '$got_times', expected '$times'"
  expect_only_lines "$name" err "$fw_found" "$bw_found"
  local fw_msgs bw_msgs
  fw_msgs=$(count_lines "$name" err "$fw_found")
  bw_msgs=$(count_lines "$name" err "$bw_found")
  expect_count "$name" out "FW TACE" "$fw_msgs"
  if [ "$expected" = SAFE ]; then
    [ "$fw_msgs$bw_msgs" = 00 ] || fail "$name" "a safe model reported a covering trace"
  else
    case $mode in
      F) [ "$fw_msgs$bw_msgs" = 10 ] || fail "$name" "the forward search alone must report the trace" ;;
      B) [ "$fw_msgs$bw_msgs" = 01 ] || fail "$name" "the backward search alone must report the target" ;;
      FB) [ "$fw_msgs$bw_msgs" = 11 ] || fail "$name" "both searches, one after the other, must find it" ;;
      *) [ $((fw_msgs + bw_msgs)) -ge 1 ] || fail "$name" "no engine reported how it found the target" ;;
    esac
  fi
}

shopt -s nullglob
models=("$examples"/*.tts)
[ ${#models[@]} -gt 0 ] || { echo "no examples in $examples"; exit 1; }
for model in "${models[@]}"; do
  base=$(basename "$model" .tts)
  expect_line=$(grep -m1 '^# expect: ' "$model")
  read -r -a words <<<"${expect_line#\# expect: }"
  expected=${words[0]:-}
  args=("${words[@]:1}")
  target=""
  for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    [ "${args[i]}" = --target ] && target=${args[i + 1]}
  done
  if [ "$expected" != SAFE ] && [ "$expected" != UNSAFE ] || [ -z "$target" ]; then
    echo "FAIL $model: no line '# expect: SAFE|UNSAFE --target T ...'"
    failures=$((failures + 1))
    continue
  fi
  if [ -n "$oracle" ]; then
    got=$("$oracle" "$model" "${args[@]}")
    [ "$got" = "$expected" ] || {
      echo "FAIL $model: the independent checker says '$got', the example expects $expected"
      failures=$((failures + 1))
    }
  fi
  # Every mode with the engines deciding (the relaxation off) ...
  relax_args=(--relax off)
  for mode in C F B FB FC; do
    before=$failures
    run "$base.$mode" "$model" "${args[@]}" --mode $mode --stats --check --witness "$work/$base.$mode.witness"
    untangle_out "$base.$mode"
    untangle_err "$base.$mode" "$fw_found"
    check_mode "$base.$mode" $mode "$expected" "$target"
    [ "$failures" = "$before" ] || show "$base.$mode"
  done
  # ... and the default, where the linear relaxation may decide first.
  relax_args=()
  before=$failures
  run "$base.default" "$model" "${args[@]}" --stats --check --witness "$work/$base.default.witness"
  check_verdict "$base.default" "$expected"
  [ "$failures" = "$before" ] || show "$base.default"
  echo "$base: $expected in every mode"
done
finish
