#!/usr/bin/env bash
# Runs the whole test suite of a configured build directory through CTest.
set -euo pipefail
build=${1:-build}
ctest --test-dir "$build" --output-on-failure -j 2
