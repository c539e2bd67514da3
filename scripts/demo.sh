#!/usr/bin/env bash
# Runs kestrel on the bundled examples and shows what it prints.
#   demo.sh PATH-TO-KESTREL
set -uo pipefail
bin=$(realpath "${1:-build/kestrel}")
cd "$(dirname "$0")/.."

run() { # model target
  echo "\$ kestrel --stats --target '$2' examples/$1.tts"
  "$bin" --stats --target "$2" "examples/$1.tts"
  echo "(exit status $?)"
  echo
}

# A spin lock: two threads never share the critical section (status 0).
run lock '1|2,2'
# The same lock with a race between test and set: they can (status 10).
run race '1|2,2'

# The same question as a script asks it: one JSON line and the verdict line.
echo "\$ kestrel --quiet --json - --target '1|2,2' examples/race.tts"
"$bin" --quiet --json - --target '1|2,2' examples/race.tts 2>/dev/null
echo "(exit status $?)"
