#!/usr/bin/env bash
# The state equation with and without traps on every instance of
# ../shared/mcc (bench/equation_traps_stats.cpp), four at a time, each
# unpacked under a temporary folder and removed after; then a table per
# examination. Needs a build with -DKESTREL_BENCH=ON.
#
#   [INSTANCES=REGEX] bench/equation_traps.sh BUILD_DIR OUT.txt [TRAP_BUDGET_FACTOR] [SECONDS_PER_INSTANCE]
#
# EQUATION_TRAPS_FEWEST=0 and EQUATION_TRAPS_PER_ROUND=N change the trap
# search (bench/equation_traps_stats.cpp).
set -eu
build=$1
out=$2
factor=${3:-1}
limit=${4:-300}
mcc=$(cd "$(dirname "$0")/../../shared/mcc" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_one() {
  local tgz=$1 name
  name=$(basename "$tgz" .tgz)
  mkdir -p "$work/$name"
  tar xzf "$tgz" -C "$work/$name"
  timeout "$limit" "$build/bench/equation_traps_stats" "$work/$name/$name" "$mcc/oracle" "$factor" \
    > "$work/$name.out" 2>&1 || echo "T $name status $?" >> "$work/$name.out"
  rm -rf "${work:?}/$name"
}
export -f run_one
export work build mcc factor limit
ls "$mcc"/INPUTS/*.tgz | grep -E "${INSTANCES:-.}" | xargs -P 4 -I{} bash -c 'run_one {}'
cat "$work"/*.out > "$out"
bash "$(dirname "$0")/equation_traps_table.sh" "$out"
