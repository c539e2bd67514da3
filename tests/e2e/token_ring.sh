#!/usr/bin/env bash
# Writes a thread transition system whose size grows with its parameters
# and that every search decides (safe): a run that does some work in every
# mode and then ends. (A test that must act on a run still going uses
# binary_counter.sh, which no search decides.)
#
#   token_ring.sh STATIONS TOKENS [FLAGS]
#
# TOKENS tokens circulate in a ring of STATIONS stations; each token is a
# thread and a station is a local state. The shared states 0 .. TOKENS-1 are
# a start-up chain in which one thread after the other leaves the pool of
# idle threads (local 0) for station 1; the shared state TOKENS is the
# running system, in which a token moves from a station to the next one.
# FLAGS further local states are flags: an idle thread raises one, and a
# broadcast clears it (every thread holding it returns to the pool). The
# flags do not touch the tokens; they multiply the reachable states of the
# forward search only, since the target holds no flag.
#
# The question, written as the "# expect:" line: can TOKENS+1 threads be at
# station 1 at once? No: exactly TOKENS threads ever leave the pool.
#
# Locals: 0 pool, 1 .. STATIONS stations, then the flags.
set -eu
stations=$1
tokens=$2
flags=${3:-0}
target="$tokens|1"
for ((i = 0; i < tokens; i++)); do target+=",1"; done

echo "# $tokens tokens in a ring of $stations stations, $flags flags"
echo "# expect: SAFE --target $target"
echo "$((tokens + 1)) $((stations + flags + 1))"
for ((s = 0; s < tokens; s++)); do
  echo "$s 0 -> $((s + 1)) 1"
done
for ((i = 1; i <= stations; i++)); do
  echo "$tokens $i -> $tokens $((i % stations + 1))"
done
for ((f = stations + 1; f <= stations + flags; f++)); do
  echo "$tokens 0 -> $tokens $f"
  echo "$tokens $f ~> $tokens 0"
done
