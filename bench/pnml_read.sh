#!/usr/bin/env bash
# Time and peak memory of the PNML reader on the largest nets of the Model
# Checking Contest's selection: the N archives whose model.pnml is largest
# are unpacked one at a time into a temporary folder and read by pnml-dump
# --time (tests/pnml, built with the tests) under /usr/bin/time -v.
#
#   bench/pnml_read.sh PNML_DUMP [INPUTS_DIR] [N]
#     (default ../shared/mcc/INPUTS beside the source tree, N = 3)
#
# One line per net: the instance, the file's size, what was read, the
# reader's own seconds, the whole process's wall seconds and peak resident
# memory.
set -euo pipefail
dump=$1
inputs=${2:-$(cd "$(dirname "$0")/.." && pwd)/../shared/mcc/INPUTS}
count=${3:-3}
[ -d "$inputs" ] || { echo "no Model Checking Contest nets under $inputs" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The size of each archive's model.pnml, from the archive's listing.
for archive in "$inputs"/*.tgz; do
  instance=$(basename "$archive" .tgz)
  tar tzvf "$archive" "$instance/model.pnml" | awk -v a="$archive" '{ print $3, a }'
done | sort -rn | head -n "$count" >"$work/largest"

while read -r bytes archive; do
  instance=$(basename "$archive" .tgz)
  tar xzf "$archive" -C "$work" "$instance/model.pnml"
  read_line=$(/usr/bin/time -v -o "$work/time" "$dump" --time "$work/$instance/model.pnml")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
  printf '%s: %s MB; %s; wall %s, peak %d MB\n' "$instance" "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')" "$read_line" \
    "$wall" $((peak / 1024))
  rm -rf "${work:?}/$instance"
done <"$work/largest"
