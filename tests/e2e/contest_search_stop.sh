#!/usr/bin/env bash
# A contest run ended while its search stage runs the engines in a child
# process leaves no process behind: on SIGTERM the run kills and reaps its
# child before it ends; killed itself (SIGKILL, no handler runs), its child
# is killed by the kernel. The instance (tests/fixtures/mcc/Counter-PT-60)
# asks for a marking 2^60 - 1 steps away, which no stage can find or rule
# out, so the child is still searching when the test finds it; the test
# then stops the child (SIGSTOP), so that it cannot end by its own limit
# while the test waits for it to go, and waits for what happens, never for
# a guessed time.
#
#   contest_search_stop.sh KESTREL FIXTURES
set -u
kestrel=$1
fixtures=$2
here=$(dirname "$0")
. "$here/check.sh"
. "$here/live_runs.sh"

child_of() { # PID : the first child process of PID, if any
  pgrep -P "$1" | head -n 1
}

has_child() { # whether the run $pid has a child process
  [ -n "$(child_of "$pid")" ]
}

gone() { # PID : whether no process (a zombie has ended) has this pid
  local state
  state=$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$1/status" 2>/dev/null)
  [ -z "$state" ] || [ "$state" = Z ]
}

for sig in TERM KILL; do
  name=stop_$sig
  launch "$name" --mcc ReachabilityCardinality --wall-limit 24 "$fixtures/Counter-PT-60"
  wait_until "$name" "the search stage's child process" has_child || continue
  child=$(child_of "$pid")
  kill -STOP "$child"
  kill -"$sig" "$pid"
  collect "$name"
  if [ "$sig" = TERM ]; then
    # Reaped by the run itself before it ended.
    [ -e "/proc/$child" ] && fail "$name" "the child $child is still there after the run ended"
    expect_status "$name" 0
  else
    deadline=$((SECONDS + wait_limit))
    until gone "$child"; do
      if [ "$SECONDS" -ge "$deadline" ]; then
        fail "$name" "the child $child still runs $wait_limit s after its parent was killed"
        kill -KILL "$child" 2>/dev/null
        break
      fi
      sleep 0.02
    done
  fi
  grep -q '^FORMULA' "$work/$name.out" && fail "$name" "an answer was printed: $(grep '^FORMULA' "$work/$name.out")"
done
finish
