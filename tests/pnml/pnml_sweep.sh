#!/usr/bin/env bash
# The PNML reader on every net of the Model Checking Contest's selection
# (INPUTS/<instance>.tgz, each unpacked in turn into a temporary folder):
# the net kestrel reads (pnml-dump) must be the net an independent reader
# reads (pnml_dump.py, on ElementTree), in the canonical text both write.
# A net the reader refuses is a failure too, named with its message: every
# net of the selection is a plain P/T net. KESTREL_SWEEP_SCALE takes a slice
# of the instances (tests/e2e/check.sh). Ends with the count of nets read.
#
#   pnml_sweep.sh PNML_DUMP PNML_DUMP_PY INPUTS_DIR
set -u
dump=$1
independent=$2
inputs=$3
. "$(dirname "$0")/../e2e/check.sh"

if [ ! -d "$inputs" ]; then
  echo "no Model Checking Contest nets under $inputs; skipped"
  exit 77
fi

read_nets=0
refused=0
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
  model=$work/unpacked/$instance/model.pnml
  if ! python3 "$independent" "$model" >"$work/expected" 2>"$work/independent.err"; then
    echo "FAIL $instance: the independent reader failed: $(tail -n 1 "$work/independent.err")"
    failures=$((failures + 1))
    continue
  fi
  "$dump" "$model" >"$work/read" 2>"$work/read.err"
  status=$?
  if [ $status = 2 ]; then
    echo "FAIL $instance: refused: $(cat "$work/read.err")"
    refused=$((refused + 1))
    failures=$((failures + 1))
  elif [ $status != 0 ]; then
    echo "FAIL $instance: pnml-dump ended with status $status: $(cat "$work/read.err")"
    failures=$((failures + 1))
  elif ! cmp -s "$work/expected" "$work/read"; then
    echo "FAIL $instance: the nets differ (< independent reader, > kestrel's reader):"
    diff "$work/expected" "$work/read" | head -n 10
    failures=$((failures + 1))
  else
    read_nets=$((read_nets + 1))
  fi
done
echo "$read_nets nets read as the independent reader reads them, $refused refused"
if [ $((read_nets + refused)) = 0 ] && [ $failures = 0 ]; then
  echo "FAIL: the slice took no net"
  failures=1
fi
finish
