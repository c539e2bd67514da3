#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang++ and runs each one for a
# bounded time, or for a number of inputs (a campaign), on a working copy of
# its seed corpus. Fails when a target
# finds a crash, a leak, undefined behaviour, a timeout or an out-of-memory
# input; the input is kept under <build>/artifacts/<target>/.
#
# Usage: scripts/fuzz.sh [build-dir]       (default: build-fuzz)
# Environment:
#   FUZZ_SECONDS  time per target in seconds (default 60)
#   FUZZ_RUNS     inputs per target instead of a time (a campaign: FUZZ_RUNS=1000000)
#   FUZZ_TARGETS  targets to run (default: "reader state_text target trace witness spec net_certificate pnml")
#   CXX_FUZZ      the clang++ to build with (default: clang++)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
case $build in /*) ;; *) build=$root/$build ;; esac
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-}
targets=${FUZZ_TARGETS:-"reader state_text target trace witness spec net_certificate pnml"}
cxx=${CXX_FUZZ:-clang++}
jobs=${JOBS:-2}

case $seconds in
  '' | *[!0-9]* | 0) echo "fuzz: FUZZ_SECONDS must be a positive number of seconds" >&2; exit 1 ;;
esac
case $runs in
  '') budget=(-max_total_time="$seconds"); what="${seconds}s" ;;
  *[!0-9]* | 0) echo "fuzz: FUZZ_RUNS must be a positive number of inputs" >&2; exit 1 ;;
  *) budget=(-runs="$runs"); what="$runs inputs" ;;
esac
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx not found (scripts/install-deps.sh installs clang and libclang-rt-14-dev)" >&2
  exit 1
fi

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' $targets)

# The targets write every input to a file: keep those in memory when we can.
scratch_parent=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_parent=/dev/shm
scratch=$(mktemp -d "$scratch_parent/kestrel-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=()
for t in $targets; do
  corpus=$build/corpus/$t
  artifacts=$build/artifacts/$t
  log=$build/fuzz_$t.log
  mkdir -p "$corpus" "$artifacts"
  cp -r "$root/fuzz/corpus/$t/." "$corpus/"
  echo "fuzz_$t: $what on $corpus"
  if TMPDIR=$scratch "$build/fuzz_$t" "$corpus" "${budget[@]}" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)|^#[0-9]+.*DONE' "$log" | sed 's/^/  /' || true
  else
    failed+=("$t")
    echo "fuzz_$t FAILED; log: $log; inputs kept in $artifacts" >&2
    grep -E 'ERROR|SUMMARY|fuzz property violated|runtime error|Test unit written' "$log" | head -20 >&2 || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failures in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no failures"
