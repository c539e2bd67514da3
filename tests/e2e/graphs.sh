#!/usr/bin/env bash
# Writes the search graphs of every example in both dialects and checks that
# Graphviz renders every file, that the backward search wrote one snapshot
# per work iteration plus a final one, and that an unwritable graph file
# ends the run with a clear error. KESTREL_SWEEP_SCALE takes a slice of the
# example and dialect pairs (check.sh).
#
#   graphs.sh KESTREL EXAMPLES_DIR
set -u
kestrel=$1
examples=$2
. "$(dirname "$0")/check.sh"
relax_args=(--relax off) # these runs are about the engines
command -v dot >/dev/null || { echo "skipped: Graphviz (dot) is not installed"; exit 77; }

index=-1
for model in "$examples"/*.tts; do
  base=$(basename "$model" .tts)
  read -r -a args <<<"$(sed -n 's/^# expect: [A-Z]* //p' "$model")"
  for dialect in dot tikz; do
    index=$((index + 1))
    sweep_takes $index || continue
    name=$base.$dialect
    dir=$work/$name.d
    mkdir "$dir" && cp "$model" "$dir/"
    run "$name" "$dir/$base.tts" "${args[@]}" --mode FB --stats --graph-type $dialect
    case $(cat "$work/$name.status") in 0 | 10) ;; *) fail "$name" "exit status $(cat "$work/$name.status")" ;; esac
    [ -f "$dir/$base.tts.fw-tree.dot" ] || fail "$name" "no forward tree written"
    finals=$(find "$dir" -name "$base.tts.bw-graph.it_*_final.dot" | wc -l)
    [ "$finals" = 1 ] || fail "$name" "$finals final backward snapshots, expected 1"
    interms=$(find "$dir" -name "$base.tts.bw-graph.it_*_interm.dot" | wc -l)
    witerations=$(sed -nE 's/^- work iterations +: ([0-9]+)$/\1/p' "$work/$name.out")
    [ "$interms" = "$witerations" ] ||
      fail "$name" "$interms intermediate snapshots for $witerations work iterations"
    for f in "$dir"/*.dot; do
      dot -Tsvg "$f" -o /dev/null 2>"$work/dot.err" ||
        fail "$name" "Graphviz rejects $(basename "$f"): $(head -n 2 "$work/dot.err")"
    done
  done
done

# A graph file that cannot be created (a directory holds its name) is an
# input error before the search.
blocked=$work/blocked
mkdir -p "$blocked/lock.tts.fw-tree.dot" && cp "$examples/lock.tts" "$blocked/"
run unwritable "$blocked/lock.tts" --target '1|2,2' --mode F --graph-type dot
expect_status unwritable 1
grep -qxF "INPUT ERROR: cannot write the search graphs to $blocked/lock.tts.fw-tree.dot: it is a directory" \
  "$work/unwritable.out" || fail unwritable "no input error for the graph file"
expect_count unwritable out "Running coverability engine..." 0
finish
