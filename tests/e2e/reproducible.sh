#!/usr/bin/env bash
# Runs are reproducible under any load: the benchmark families at their
# small sizes (broadcasts, spawns, counting targets that the relaxation is
# asked about) run once as they are and once starved (niced, pinned to one
# core beside a busy loop: a quarter of the core or less), in each given mode, with the default orders
# and with random orders from a seed. Both runs must give the same verdict,
# the same --stats apart from the lines that tell times or memory, the
# same witness, and on the first model the same search graphs. A run that
# reaches its time limit in either pass is skipped.
#
#   reproducible.sh KESTREL GEN_MODELS [MODES]   (default "F B")
#
# A mode may carry options after a comma, e.g. "C,--deterministic".
set -u
kestrel=$(realpath "$1") # the runs start in folders of their own
generator=$2
modes=${3:-F B}
. "$(dirname "$0")/check.sh"

python3 "$generator" --quick "$work/models" >/dev/null || {
  echo "cannot generate the models"
  exit 1
}

cpu=$(taskset -pc $$ 2>/dev/null | sed -n 's/.*: *\([0-9]*\).*/\1/p')
cpu=${cpu:-0}
busy=()
stop_busy() {
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done
  busy=()
}
trap 'stop_busy; rm -rf "$work"' EXIT

# The --stats output without what depends on the clock or the machine.
comparable() { # FILE
  grep -v -e 'time' -e '(s)' -e 'memory' -e '^Interrupted' -e '[0-9] s$' "$1"
}

models="prodcons-while-n1 prodcons-if-n2 ticket-bounded-n3 barrier-broadcast-n3 pool-racy-n2 spinlock-ttas-n3"

checked=0
skipped=()
index=-1
for name in $models; do
  model=$work/models/$name.tts
  target=$(sed -n 's/^# expect: [A-Z]* --target \([^ ]*\).*/\1/p' "$model")
  [ -n "$target" ] || continue
  for mode_spec in $modes; do
    mode=${mode_spec%%,*}
    extra=()
    [ "$mode_spec" != "$mode" ] && IFS=, read -r -a extra <<<"${mode_spec#*,}"
    for orders in default random; do
      index=$((index + 1))
      sweep_takes $index || continue
      order_args=()
      [ $orders = random ] && order_args=(--fw-order R --bw-order R --seed 7)
      graph_args=()
      [ "$name" = "${models%% *}" ] && graph_args=(--graph-type dot)
      args=(-t 60 --stats "${graph_args[@]}" --mode "$mode" "${extra[@]}" "${order_args[@]}" --target "$target")
      row=$name.$mode.$orders
      # Each pass in a folder of its own, where the graphs are written
      # beside the model, under the same relative name.
      mkdir "$work/$row.a.d" "$work/$row.b.d"
      cp "$model" "$work/$row.a.d/m.tts"
      cp "$model" "$work/$row.b.d/m.tts"
      (cd "$work/$row.a.d" && run "$row.a" "${args[@]}" --witness "$work/$row.a.w" m.tts)
      for _ in 1 2; do
        taskset -c "$cpu" bash -c 'while :; do :; done' &
        busy+=($!)
      done
      printf '%s\n' "${args[*]} --witness $work/$row.b.w m.tts" >"$work/$row.b.cmd"
      (cd "$work/$row.b.d" && taskset -c "$cpu" nice -n 19 "$kestrel" "${args[@]}" --witness "$work/$row.b.w" m.tts \
        >"$work/$row.b.out" 2>"$work/$row.b.err" </dev/null
      echo $? >"$work/$row.b.status")
      stop_busy
      if grep -q 'TIMEOUT' "$work/$row.a.out" "$work/$row.b.out"; then
        skipped+=("$row")
        continue
      fi
      checked=$((checked + 1))
      [ "$(cat "$work/$row.a.status")" = "$(cat "$work/$row.b.status")" ] ||
        fail "$row.b" "exit status $(cat "$work/$row.b.status"), unstarved $(cat "$work/$row.a.status")"
      if ! diff <(comparable "$work/$row.a.out") <(comparable "$work/$row.b.out") >"$work/$row.diff"; then
        fail "$row.b" "the statistics differ from the unstarved run:"
        head -20 "$work/$row.diff"
      fi
      cmp -s "$work/$row.a.w" "$work/$row.b.w" || fail "$row.b" "the witness differs from the unstarved run"
      diff -r -q "$work/$row.a.d" "$work/$row.b.d" >/dev/null ||
        fail "$row.b" "the search graphs differ from the unstarved run: $(diff -r -q "$work/$row.a.d" "$work/$row.b.d" | head -3)"
      [ ${#graph_args[@]} = 0 ] || [ "$(ls "$work/$row.a.d" | wc -l)" -gt 1 ] ||
        fail "$row.a" "no search graph was written"
    done
  done
done
echo "scale $sweep_scale: $checked pairs of runs compared; skipped (time limit): ${skipped[*]:-none}"
[ $checked -gt 0 ] || fail "$row.a" "no run was compared"
finish
