#!/usr/bin/env bash
# Checks the output of the concurrent modes C and FC on two one-line nets,
# with and without --stats, where it does not depend on which engine ends
# first.
#
#   concurrent_modes.sh KESTREL
#
# The nets have one shared and two local states; "one_step" has the single
# transition 0 0 -> 0 1, so the target 0|1 is covered (status 10),
# "no_step" has none (status 0). Both engines run at once, so their
# statistics blocks and the forward trace come in either order, and the
# driver's single-line notes ("waiting for fw..." and the like), which are
# written without the output lock, may fall between or inside their lines.
# The check therefore removes those notes (once each, in order, each with
# its line end) and the empty lines, reduces every "label : value" line to
# its label, and then compares with the same net run forward then backward
# (mode FB): the same summary, the forward trace when the forward search
# reported one, the forward block before or after the backward block, and
# the fixed closing lines (with --stats, after the time the other search
# took to stop). On standard error the two engines' messages may
# interleave within a line in the same way; they are separated before they
# are checked.
set -u
kestrel=$1
. "$(dirname "$0")/check.sh"
relax_args=(--relax off) # these runs are about the engines
cd "$work" || exit 1

printf '1 2\n0 0 -> 0 1\n' >one_step.tts
printf '1 2\n' >no_step.tts

# Every "label : value" line cut to its label, and the time lines to theirs;
# a peak memory other than 0 (as --stats gives it) reads ">0".
labels() {
  awk '{ if (match($0, /^total time \([a-z]+\):/)) $0 = substr($0, 1, RLENGTH)
         else if ($0 ~ /^max\. virt\. memory usage \(mb\): [1-9][0-9]*$/) $0 = "max. virt. memory usage (mb): >0"
         else sub(/ : .*/, " :"); print }' "$1"
}

# Lines of FILE strictly after the line FROM and before the line TO.
between() { awk -v from="$2" -v to="$3" '$0 == to { on = 0 } on { print } $0 == from { on = 1 }' "$1"; }

notes_in_order() { # NAME : each note once, in the driver's order
  local note offset last=-1
  for note in "${driver_notes[@]}"; do
    [ "$(grep -oF -- "$note" "$work/$1.out" | wc -l)" = 1 ] || {
      fail "$1" "the note '$note' is not printed exactly once"
      return
    }
    offset=$(grep -obF -- "$note" "$work/$1.out" | cut -d: -f1)
    [ "$offset" -gt "$last" ] || fail "$1" "the note '$note' comes too early"
    last=$offset
  done
}

check() { # NET MODE STATS
  local net=$1 mode=$2 stats=$3 name="$1.$2${3:+.stats}"
  local reference="$net.FB${stats:+.stats}"
  local fw_found="Forward trace to target covering state found"
  local bw_found="Backward trace to coverable state found; target 0|1 is coverable"
  local verdict="VERIFICATION SUCCESSFUL" status=0 before=$failures
  [ "$net" = one_step ] && verdict="VERIFICATION FAILED" status=10
  [ -f "$reference.status" ] || run "$reference" $net.tts --target '0|1' --mode FB $stats

  run "$name" $net.tts --target '0|1' --mode $mode $stats
  notes_in_order "$name"
  untangle_out "$name"
  untangle_err "$name" "$fw_found"
  expect_status "$name" $status
  expect_only_lines "$name" err "$fw_found" "$bw_found"
  local fw_msgs bw_msgs
  fw_msgs=$(count_lines "$name" err "$fw_found")
  bw_msgs=$(count_lines "$name" err "$bw_found")
  if [ $status = 0 ]; then
    [ "$fw_msgs$bw_msgs" = 00 ] || fail "$name" "a covering trace for a safe net"
  else
    [ $((fw_msgs + bw_msgs)) -ge 1 ] || fail "$name" "no engine reported how it found the target"
  fi

  awk NF "$reference.out" >ref.values
  awk NF "$name.out" >got.values
  labels ref.values >ref.norm
  labels got.values >got.norm
  [ "$(grep -c '^[fb]w finished first *: yes$' got.values)" -le 1 ] ||
    fail "$name" "both engines claim to have finished first"
  local running="Running coverability engine..."
  sed "/^$running\$/q" ref.norm >prefix
  grep -A4 -x 'FW TACE' ref.norm >trace
  between ref.norm "$running" "total time (fw):" | grep -vxFf trace >fw_block
  between ref.norm "total time (fw):" "total time (bw):" >bw_block
  : >suffix
  [ -n "$stats" ] && echo "other search stopped after (s) :" >>suffix
  local memory=0
  [ -n "$stats" ] && memory=">0"
  printf '%s\n' "total time (conc):" "max. virt. memory usage (mb): $memory" "$verdict" >>suffix
  [ -n "$stats" ] && echo "execution state: SUCCESSFUL" >>suffix
  [ "$fw_msgs" = 1 ] || : >trace
  local matched=0 order
  for order in "trace fw_block bw_block" "trace bw_block fw_block" "bw_block trace fw_block"; do
    # shellcheck disable=SC2086
    cat prefix $order suffix | cmp -s - got.norm && matched=1
  done
  [ $matched = 1 ] || {
    fail "$name" "standard output does not match the forward-then-backward run; reduced output:"
    cat got.norm
  }
  [ "$failures" = "$before" ] || show "$name"
}

for net in one_step no_step; do
  for mode in C FC; do
    check $net $mode ""
    check $net $mode --stats
  done
done
finish
