#!/usr/bin/env bash
# The reductions on every net of the Model Checking Contest's selection
# (INPUTS/<instance>.tgz, each unpacked in turn into a temporary folder):
# `reduce-mcc check` reduces each net with every place and transition
# visible, with none and with a few, and checks what the record carries
# back. KESTREL_SWEEP_SCALE takes a slice of the instances
# (tests/e2e/check.sh). Ends with the count of nets checked; skipped (77)
# when the nets are not there.
#
#   reduce_sweep.sh REDUCE_MCC INPUTS_DIR
set -u
tool=$1
inputs=$2
. "$(dirname "$0")/../e2e/check.sh"

if [ ! -d "$inputs" ]; then
  echo "no Model Checking Contest nets under $inputs; skipped"
  exit 77
fi

checked=0
index=-1
for archive in "$inputs"/*.tgz; do
  index=$((index + 1))
  sweep_takes $index || continue
  instance=$(basename "$archive" .tgz)
  rm -rf "$work/unpacked"
  mkdir "$work/unpacked"
  if ! tar xzf "$archive" -C "$work/unpacked" "$instance/model.pnml"; then
    echo "FAIL $instance: no $instance/model.pnml in $archive"
    failures=$((failures + 1))
    continue
  fi
  if "$tool" check "$work/unpacked/$instance" >"$work/out" 2>&1; then
    checked=$((checked + 1))
  else
    sed "s|$work/unpacked/||" "$work/out" | head -n 20
    failures=$((failures + 1))
  fi
done
echo "$checked nets reduced and checked"
if [ $checked = 0 ] && [ $failures = 0 ]; then
  echo "FAIL: the slice took no net"
  failures=1
fi
finish
