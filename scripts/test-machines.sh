#!/usr/bin/env bash
# Runs the test suite of a build three times, as on three kinds of machine,
# so that a test that depends on the machine's speed shows before a
# submission:
#   1. pinned to one core (both searches of a run share it, and with the
#      tests beside them);
#   2. pinned to two cores (each search may get a core of its own);
#   3. unpinned, beside a busy load (two busy loops that run until the pass
#      ends).
# Every pass runs, whatever the ones before gave; the busy loops are ended
# however the script ends. Exits 1 when any pass fails.
#
# Usage: scripts/test-machines.sh [build-dir] [ctest options...]
#   e.g. scripts/test-machines.sh build-thread -R '^(cli_|e2e_)'
# Environment:
#   JOBS   parallel test jobs in each pass (default 2)
#   the sanitizer options as scripts/run-tests.sh sets them, when unset
set -uo pipefail

build=${1:-build}
shift || true
jobs=${JOBS:-2}
[ -f "$build/CTestTestfile.cmake" ] || {
  echo "test-machines: no tests in '$build' (configure with -DBUILD_TESTING=ON and build first)" >&2
  exit 2
}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

# The cores this script may use, as the kernel lists them for it.
mapfile -t cores < <(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)), sep="\n")')
one=${cores[0]}
two=${cores[0]}${cores[1]:+,${cores[1]}}
[ ${#cores[@]} -ge 2 ] || echo "test-machines: only core $one is available; the second pass uses it alone" >&2

busy=()
stop_busy() {
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

results=()
failed=0
pass() { # LABEL COMMAND... : one run of the suite
  local label=$1 status start=$SECONDS
  shift
  printf '\n=== %s\n' "$label"
  "$@" ctest --test-dir "$build" --output-on-failure -j "$jobs" "${ctest_args[@]}"
  status=$?
  results+=("$(printf '%-40s %s (%d s)' "$label" "$([ $status = 0 ] && echo passed || echo "FAILED (status $status)")" \
    $((SECONDS - start)))")
  [ $status = 0 ] || failed=1
}

ctest_args=("$@")
pass "pinned to core $one" taskset -c "$one"
pass "pinned to cores $two" taskset -c "$two"
for _ in 1 2; do
  yes >/dev/null &
  busy+=($!)
done
pass "unpinned, beside two busy loops" env
stop_busy

printf '\n=== summary (%s)\n' "$build"
printf '%s\n' "${results[@]}"
exit $failed
