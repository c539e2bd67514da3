#!/usr/bin/env bash
# Installs the Debian packages kestrel needs to build, test and benchmark.
# Safe to run repeatedly: it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  g++ cmake make
  libboost-dev libboost-program-options-dev libboost-thread-dev libboost-date-time-dev
  libgtest-dev libgmock-dev libbenchmark-dev time python3
  nlohmann-json3-dev help2man man-db
  pkg-config coinor-libclp-dev
  libpugixml-dev  # the PNML reader's XML parser
  z3 cvc5  # the solvers the tests confirm exported obligations (kestrel-check --smtlib) with
)
# Optional extras: graphviz renders the search-graph files in the tests,
# clang and its runtime give the sanitizer and fuzzing builds, gnuplot draws
# the benchmarks' cactus plots.
if [ "${KESTREL_EXTRAS:-1}" = 1 ]; then
  packages+=(graphviz clang libclang-rt-14-dev gnuplot-nox)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
