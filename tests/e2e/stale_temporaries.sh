#!/usr/bin/env bash
# Temporaries left behind by a writer that no longer runs (a run killed by
# SIGKILL while it wrote OUT leaves OUT.tmp.<pid>.XXXXXX) are removed by the
# next run that writes OUT, for every output of both programs; those of a
# live process (a writer still at work, or an unrelated process that took
# the pid over) are kept, and so is every name that only looks like one.
#
#   stale_temporaries.sh KESTREL KESTREL_CHECK EXAMPLES_DIR
set -u
kestrel=$1
checker=$2
examples=$3
here=$(dirname "$0")
. "$here/check.sh"

fail() { # NAME MESSAGE
  echo "FAIL [$(cat "$work/$1.cmd")]: $2"
  failures=$((failures + 1))
}

# A process that cannot end by itself stands for a live writer; it is
# stopped (by its pid) when the script ends.
sleep infinity &
live=$!
trap 'kill "$live" 2>/dev/null; rm -rf "$work"' EXIT

dead_pid() { # prints the pid of a process that has ended and been waited for
  local pid
  while :; do
    true &
    pid=$!
    wait "$pid"
    kill -0 "$pid" 2>/dev/null || break
  done
  echo "$pid"
}

# PROGRAM | NAME | OUT (in the row's folder) | ARGS (@ is the row's folder)
rows=(
  "kestrel|json|out.json|--json @/out.json --target 1|2,2 @/race.tts"
  "kestrel|witness|out.w|--witness @/out.w --target 1|2,2 @/race.tts"
  "kestrel|translated_system|out.tts|--print-tts @/out.tts @/net.spec"
  "kestrel|search_graph|race.tts.fw-tree.dot|--graph-type dot --target 1|2,2 @/race.tts"
  "kestrel|exploration_trace|race.tts.trace|--mode F --write-trace --target 1|2,2 @/race.tts"
  "kestrel-check|smtlib|out.smt2|--smtlib @/out.smt2 @/race.tts @/race.w"
)
net="vars a b\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a >= 1, b = 0\ntarget b >= 1\n"

run_row() { # PROGRAM NAME OUT ARGS DEAD : plant, run, and check; 1 when the dead pid was taken again
  local program=$1 name=$2 out=$3 args=$4 dead=$5 dir=$work/$2 bin=$kestrel
  [ "$program" = kestrel-check ] && bin=$checker
  rm -rf "$dir" && mkdir "$dir"
  cp "$examples/race.tts" "$dir/race.tts"
  printf "$net" >"$dir/net.spec"
  "$kestrel" --quiet --witness "$dir/race.w" --target '1|2,2' "$dir/race.tts" >/dev/null 2>&1
  local gone=("$out.tmp.$dead.abc123" "$out.tmp.interrupted.$dead")
  local kept=("$out.tmp.$live.abc123" "$out.tmp.$dead.abc123.bak" "$out.tmp.$dead.abc12" "${out}X.tmp.$dead.abc123"
    "X$out.tmp.$dead.abc123" "$out.tmp.abc123" "$out.tmp.0$dead.abc123")
  local f
  for f in "${gone[@]}" "${kept[@]}"; do echo "partial $f" >"$dir/$f"; done
  read -r -a argv <<<"${args//@/$dir}"
  printf '%s\n' "$program ${argv[*]}" >"$work/$name.cmd"
  "$bin" "${argv[@]}" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.status"
  case $(cat "$work/$name.status") in 0 | 10) ;; *) fail "$name" "exit status $(cat "$work/$name.status")" ;; esac
  [ -s "$dir/$out" ] || fail "$name" "$out was not written"
  for f in "${kept[@]}"; do
    [ "$(cat "$dir/$f" 2>/dev/null)" = "partial $f" ] || fail "$name" "$f was removed or changed"
  done
  for f in "${gone[@]}"; do
    if [ -e "$dir/$f" ]; then
      kill -0 "$dead" 2>/dev/null && return 1 # a process has the pid now: kept, rightly
      fail "$name" "$f of a writer that no longer runs was kept"
    fi
  done
  local temporaries
  temporaries=$(cd "$dir" && ls | grep '\.tmp\.' | sort)
  [ "$temporaries" = "$(printf '%s\n' "${kept[@]}" | sort)" ] ||
    fail "$name" "other temporaries in the folder: $(printf '%s\n' "${kept[@]}" | sort | diff - <(echo "$temporaries"))"
  return 0
}

for row in "${rows[@]}"; do
  IFS='|' read -r program name out _ <<<"$row"
  args=${row#"$program|$name|$out|"}
  for attempt in 1 2 3; do
    run_row "$program" "$name" "$out" "$args" "$(dead_pid)" && break
    [ $attempt = 3 ] && fail "$name" "the pid of every ended process was taken again at once"
  done
done
kill -0 "$live" || { echo "FAIL: the live process ended"; failures=$((failures + 1)); }
finish
