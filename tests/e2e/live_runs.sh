# Helpers for the end-to-end scripts that act on a run while it is still
# going: a signal sent to it, a limit that must end it (sourced after
# check.sh, whose $work, $kestrel, relax_args and fail they use).
#
# Such a run uses a model that cannot end by itself (binary_counter.sh), so
# it is still going whenever the test acts, however fast the machine; the
# test waits for what the run shows (a line, a progress-table row, the
# handler installed, the search's threads), never for a guessed time. Every
# wait gives up after $wait_limit seconds with a failed check that names
# what it waited for and kills the run: a hang fails the test instead of
# blocking it.
wait_limit=${KESTREL_WAIT_LIMIT:-120}
pid=

launch() { # NAME ARGS... : kestrel in the background, its pid in $pid
  local name=$1
  shift
  printf '%s\n' "$*" >"$work/$name.cmd"
  : >"$work/$name.out"
  : >"$work/$name.err"
  "$kestrel" "${relax_args[@]}" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null &
  pid=$!
}

# The TSAN_OPTIONS of a run that a second signal ends: the program exits at
# once, on purpose, while engine threads may still run or have ended
# unjoined, which a thread-sanitizer build must not report as a leak.
ends_at_once_tsan_options() {
  echo "${TSAN_OPTIONS:+$TSAN_OPTIONS:}report_thread_leaks=0"
}

alive() { # whether the run $pid is still going (a zombie has ended)
  local state
  state=$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$pid/status" 2>/dev/null)
  [ -n "$state" ] && [ "$state" != Z ]
}

give_up() { # NAME WHY : a failed check, and the run killed
  fail "$1" "$2"
  kill -KILL "$pid" 2>/dev/null
}

wait_until() { # NAME WHAT COMMAND... : polls COMMAND until it succeeds
  # False, after a failed check, when the run ends first or $wait_limit
  # seconds pass.
  local name=$1 what=$2 deadline=$((SECONDS + wait_limit))
  shift 2
  until "$@"; do
    if ! alive; then
      "$@" && return 0
      fail "$name" "the run ended while the test waited for $what"
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      give_up "$name" "gave up after $wait_limit s waiting for $what"
      return 1
    fi
    sleep 0.02
  done
}

collect() { # NAME : waits for the run to end (at most $wait_limit s), keeps its status
  local deadline=$((SECONDS + wait_limit))
  while alive; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      give_up "$1" "the run did not end within $wait_limit s"
      break
    fi
    sleep 0.02
  done
  wait "$pid"
  echo $? >"$work/$1.status"
}

run_bounded() { # NAME ARGS... : as run (check.sh), for a run that only a limit ends
  # Killed, and the check failed, when it has not ended after $wait_limit s.
  local name=$1
  shift
  printf '%s\n' "$*" >"$work/$name.cmd"
  timeout -s KILL "$wait_limit" "$kestrel" "${relax_args[@]}" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.status"
  [ "$(cat "$work/$name.status")" != 137 ] || fail "$name" "killed: the run did not end within $wait_limit s"
}

signal() { # NAME SIGNAL : sends SIGNAL (INT, TERM) to the run
  kill "-$2" "$pid" 2>/dev/null || fail "$1" "the run had ended before SIG$2"
}

# Conditions to wait for.

has_line() { # NAME STREAM TEXT : the exact line TEXT is on the stream (out, err)
  grep -qxF -- "$3" "$work/$1.$2"
}

catches() { # SIGNAL-NUMBER : the run has installed its handler of that signal
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (((16#$mask >> ($1 - 1)) & 1))
}

searching() { # the run has a second thread: the search has started
  # The input is read on the one thread the program starts with; the engine
  # threads of the concurrent modes and the thread of the progress table
  # (run with every search stage when --progress is set, also in quiet
  # mode, where it prints nothing) start with the search. (Not with
  # --wall-limit, whose watchdog thread starts before the input is read.)
  [ "$(ls "/proc/$pid/task" 2>/dev/null | wc -l)" -ge 2 ]
}

column_values() { # NAME COLUMN : that column of the progress rows printed so far, one a line
  # A row has 23 values, each followed by ","; a row still being written
  # has fewer and is left out.
  awk -F, -v want="$2" '
    /^BCDep,/ {
      for (i = 1; i <= NF; i++) { h = $i; gsub(/_/, "", h); if (h == want) col = i }
      next
    }
    col && NF == 24 && $24 == "" {
      for (i = 1; i <= 23; i++) if ($i !~ /^ *[0-9]+$/) next
      v = $col; gsub(/ /, "", v); print v
    }' "$work/$1.out"
}

rows_exceed() { # NAME COLUMN MIN [SKIP] : a progress row after the first SKIP shows COLUMN above MIN
  column_values "$1" "$2" | tail -n +"$((${4:-0} + 1))" | awk -v min="$3" '$1 > min { found = 1 } END { exit !found }'
}

row_count() { # NAME : the progress rows printed so far
  column_values "$1" BCDep | wc -l
}

rows_more_than() { # NAME N
  [ "$(row_count "$1")" -gt "$2" ]
}
