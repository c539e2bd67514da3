#!/usr/bin/env bash
# Which reductions fire how often on the nets of the Model Checking
# Contest's selection, and how much they remove: `reduce-mcc stats` on
# every instance (each unpacked in turn into a temporary folder), one line
# per question (visible: what the question names; OneSafe every place,
# QuasiLiveness every transition), then bench/reduce_stats.py sums them up.
#
#   bench/reduce_stats.sh REDUCE_MCC INPUTS_DIR OUT.tsv
#   (REDUCE_MCC: build/tests/reduce/reduce-mcc)
set -eu
tool=$1
inputs=$2
out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$out"
for archive in "$inputs"/*.tgz; do
  instance=$(basename "$archive" .tgz)
  rm -rf "$work/unpacked"
  mkdir "$work/unpacked"
  tar xzf "$archive" -C "$work/unpacked" "$instance/model.pnml" "$instance/ReachabilityCardinality.xml" \
    "$instance/ReachabilityFireability.xml" "$instance/UpperBounds.xml"
  "$tool" stats "$work/unpacked/$instance" "$instance" >>"$out"
done
python3 "$(dirname "$0")/reduce_stats.py" "$out"
