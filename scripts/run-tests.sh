#!/usr/bin/env bash
# Runs the whole test suite through CTest, then again under sanitizers:
#   1. the configured build directory (default: build), every test;
#   2. <build>-address: every test built with AddressSanitizer and
#      UndefinedBehaviorSanitizer (LeakSanitizer included); any finding
#      aborts the program under test and fails its test;
#   3. <build>-thread: the tests that run the program with its two engine
#      threads (command-line cases, end-to-end scripts and the whole-program
#      comparison with the independent checker), and the lockstep's own
#      threaded tests, under ThreadSanitizer.
# The sanitizer passes run the large generated sweeps (CTest label "sweep")
# on a fixed slice of their cases (the same on every run, so that a failure
# repeats): every test still runs under every sanitizer, while the plain pass
# runs the sweeps in full.
#
# Usage: scripts/run-tests.sh [build-dir]
# Environment:
#   KESTREL_SANITIZERS  which sanitizer passes to run (default "address thread";
#                       empty: only the plain build)
#   JOBS                parallel build and test jobs (default 2)
#   KESTREL_SWEEP_SCALE the plain pass's share of each sweep (default "1":
#                       all; "1/N" or "1/N:R": one case in N, slice 0 or R)
#   SANITIZER_SWEEP_SCALE  the sanitizer passes' share (default "1/8", slice 0;
#                       another slice, e.g. "1/8:3", covers other cases)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
jobs=${JOBS:-2}
sanitizers=${KESTREL_SANITIZERS-address thread}

# Findings end the program with a failure status, with a stack to read.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

step() { printf '\n=== %s\n' "$*"; }

step "tests ($build), sweeps at scale ${KESTREL_SWEEP_SCALE:-1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

export KESTREL_SWEEP_SCALE=${SANITIZER_SWEEP_SCALE:-1/8}

for sanitizer in $sanitizers; do
  dir=$build-$sanitizer
  # -O1 with line tables: what the sanitizers need for fast runs and readable
  # stacks, at a fraction of the build time of -O2 with full debug info.
  # Unity batches: each header is read once per batch of sources, not once
  # per source.
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_UNITY_BUILD=ON -DKESTREL_SANITIZE="$sanitizer" -DKESTREL_BENCH=OFF >/dev/null
  case $sanitizer in
  address)
    step "build with AddressSanitizer and UndefinedBehaviorSanitizer ($dir)"
    cmake --build "$dir" -j "$jobs"
    step "tests under AddressSanitizer and UndefinedBehaviorSanitizer, sweeps at scale $KESTREL_SWEEP_SCALE"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    ;;
  thread)
    step "build with ThreadSanitizer ($dir)"
    cmake --build "$dir" -j "$jobs" --target kestrel kestrel-check kestrel-oracle program_oracle_test lockstep_test
    step "concurrent runs under ThreadSanitizer, sweeps at scale $KESTREL_SWEEP_SCALE"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" -R '^(cli_|e2e_|(Modes|Lockstep)/ProgramAgreesWithOracle|Lockstep\.)'
    ;;
  *)
    echo "run-tests: unknown sanitizer '$sanitizer' (address or thread)" >&2
    exit 1
    ;;
  esac
done
