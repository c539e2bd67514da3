#!/usr/bin/env bash
# The search graphs of the `dot` dialect show states a person reads: every
# node that a file names has a label, a .tts state's as the command line
# writes it ("1|2 omega 0") and a .spec net's as a marking of its places
# ("a=1, b=omega"), never the translation's locals; and a run that asked
# for graphs and wrote none says so on standard error, with the reason.
#
#   graph_labels.sh KESTREL EXAMPLES_DIR
set -u
kestrel=$1
examples=$2
. "$(dirname "$0")/check.sh"

# Every quoted node of a graph file has a line that gives it a label.
expect_all_labelled() { # NAME FILE
  local node
  for node in $(grep -oE '"s[0-9][a-z0-9_]*"' "$2" | sort -u); do
    grep -qF -- "$node [label=" "$2" || fail "$1" "node $node of $(basename "$2") has no label"
  done
}

expect_label() { # NAME FILE LABEL : some node of FILE has exactly this label
  grep -qF -- "[label=\"$3\"" "$2" || fail "$1" "no node labelled '$3' in $(basename "$2")"
}

# The forward tree of the spin lock, from the initial state (any number of
# threads in local 0) to both threads' states in the lock.
mkdir "$work/lock" && cp "$examples/lock.tts" "$work/lock/"
run lock "$work/lock/lock.tts" --graph-type dot --relax off --target '1|2,2'
expect_status lock 0
tree=$work/lock/lock.tts.fw-tree.dot
if [ -f "$tree" ]; then
  expect_label lock "$tree" "0| omega 0"
  expect_label lock "$tree" "0|1 omega 0"
  expect_label lock "$tree" "1|2 omega 0"
  expect_all_labelled lock "$tree"
else
  fail lock "no forward tree written"
fi
for f in "$work"/lock/lock.tts.bw-graph.*.dot; do
  [ -f "$f" ] && expect_all_labelled lock "$f"
done
[ -s "$work/lock.err" ] && fail lock "standard error is not empty: $(head -n 2 "$work/lock.err")"

# A net: tokens move from a to b, two b make a c; the target is two c.
mkdir "$work/net"
cat >"$work/net/net.spec" <<'EOF'
vars a b c
rules
  a >= 1 -> a' = a - 1, b' = b + 1;
  b >= 2 -> b' = b - 2, c' = c + 1;
init a >= 1, b = 0, c = 0
target c >= 2
EOF
run net "$work/net/net.spec" --graph-type dot --relax off --mode FB
expect_status net 10
tree=$work/net/net.spec.fw-tree.dot
if [ -f "$tree" ]; then
  expect_label net "$tree" "a=omega"
  expect_label net "$tree" "b=1"
  expect_label net "$tree" "a=omega, b=omega"
  expect_all_labelled net "$tree"
  # The translation's own states are no places: POOL, SINK and FLAG stay out.
  grep -qE 'label="[^"]*(POOL|SINK|FLAG|[0-9]+\|)' "$tree" && fail net "a label shows the translation's states"
else
  fail net "no forward tree written"
fi
# The backward search starts from the state that covers the target.
first=$work/net/net.spec.bw-graph.it_00000-00000_interm.dot
if [ -f "$first" ]; then
  expect_label net "$first" "target"
else
  fail net "no first backward snapshot written"
fi
for f in "$work"/net/net.spec.bw-graph.*.dot; do
  [ -f "$f" ] && expect_all_labelled net "$f"
done

# The relaxation rules the lock's target out before a search starts: no
# graph, and standard error says why.
mkdir "$work/relaxed" && cp "$examples/lock.tts" "$work/relaxed/"
run relaxed "$work/relaxed/lock.tts" --graph-type dot --mode B --target '1|2,2'
expect_status relaxed 0
ls "$work"/relaxed/*.dot >/dev/null 2>&1 && fail relaxed "a graph file was written"
grep -qxF "no search graph written: the linear relaxation decided the target before any search ran (with --relax off the searches run and write their graphs)" \
  "$work/relaxed.err" || fail relaxed "no message about the missing graph: $(cat "$work/relaxed.err")"
# Without graphs asked for, no such message.
run plain "$work/relaxed/lock.tts" --mode B --target '1|2,2'
grep -q "search graph" "$work/plain.err" && fail plain "a message about graphs that were not asked for"
finish
