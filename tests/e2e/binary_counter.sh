#!/usr/bin/env bash
# Writes a thread transition system whose runs never end by themselves, for
# tests that act on a run while it is still going (limits, signals, the
# status line): they wait for what the run prints, never for a guessed time.
#
#   binary_counter.sh BITS [unreachable]
#
# Run it with --i-single: the one initial thread is the controller (local
# 0). The shared states 0 .. BITS-1 are a start-up chain in which the
# controller spawns one thread per bit, clear (shared i, spawn, i+1); the
# shared state BITS is IDLE and BITS+1+i is CARRY_i. From IDLE the
# controller starts an increment (IDLE -> CARRY_0); at CARRY_i a clear bit
# is set and the increment is done (back to IDLE), a set bit is cleared and
# the carry moves on to bit i+1. The top bit set at CARRY of that bit has
# no move: the counter stops there.
#
# Locals: 0 controller, 1+2i bit i clear, 2+2i bit i set.
#
# The target "all bits set" is coverable, but only after 2^BITS - 1
# increments, and after the start-up every step keeps the thread count:
# for BITS = 60 neither the forward search nor the backward search (each of
# whose derivations from the target back to the initial state is a real
# run) ends in any time a test waits, in any mode; the linear relaxation
# cannot rule out a coverable target. Both searches' memory grows all the
# time, so a test ends such a run as soon as it has seen what it waits for.
#
# With "unreachable" the target is a shared state X = 2*BITS+1 that no
# transition enters: the backward search and the relaxation decide SAFE at
# once, while the forward search still runs forever.
#
# The question is written as the "# expect:" line.
set -eu
bits=$1
variant=${2:-}
idle=$bits
carry() { echo $((bits + 1 + $1)); }
clear_bit() { echo $((1 + 2 * $1)); }
set_bit() { echo $((2 + 2 * $1)); }

shared=$((2 * bits + 1))
case $variant in
"")
  target="$idle|$(set_bit 0)"
  for ((i = 1; i < bits; i++)); do target+=",$(set_bit $i)"; done
  verdict=UNSAFE
  ;;
unreachable)
  target="$shared|0"
  shared=$((shared + 1))
  verdict=SAFE
  ;;
*)
  echo "binary_counter.sh: unknown variant '$variant' (none or unreachable)" >&2
  exit 2
  ;;
esac

echo "# a binary counter of $bits bits, run with --i-single${variant:+; the target is $variant}"
echo "# expect: $verdict --target $target"
echo "$shared $((2 * bits + 1))"
for ((i = 0; i < bits; i++)); do
  echo "$i 0 +> $((i + 1)) $(clear_bit $i)"
done
echo "$idle 0 -> $(carry 0) 0"
for ((i = 0; i < bits; i++)); do
  echo "$(carry $i) $(clear_bit $i) -> $idle $(set_bit $i)"
  ((i + 1 < bits)) && echo "$(carry $i) $(set_bit $i) -> $(carry $((i + 1))) $(clear_bit $i)"
done
exit 0
