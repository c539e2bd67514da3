# Helpers shared by the end-to-end scripts (sourced, not run).
#
# A script calls `run NAME ARGS...` to run kestrel (the binary in $kestrel)
# inside $work, which leaves NAME.out, NAME.err and NAME.status there, and
# then checks them with the functions below. Every failed check is printed
# with the command that was run and counted in $failures; a script ends
# with `finish`, which exits 1 after any failure.

# Options every run gets; a script about the engines themselves sets
# relax_args=(--relax off), so that the linear relaxation does not decide
# its targets before the engines start.
relax_args=()
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The slice of a loop over many models that this run takes:
# KESTREL_SWEEP_SCALE is unset, empty or "1" (every model), "1/N" or "1/N:R"
# (one model in N: slice 0 or R of N, by the same hash of the model's index
# as the generated sweeps of the unit tests, tests/unit/sweep_scale.h).
sweep_scale=${KESTREL_SWEEP_SCALE:-1}
sweep_divisor=1
sweep_offset=0
if [[ $sweep_scale =~ ^1/([0-9]{1,9})(:([0-9]{1,9}))?$ ]]; then
  sweep_divisor=$((10#${BASH_REMATCH[1]}))
  sweep_offset=$((10#${BASH_REMATCH[3]:-0}))
elif [ "$sweep_scale" != 1 ]; then
  sweep_divisor=0
fi
if [ "$sweep_divisor" -lt 1 ] || [ "$sweep_offset" -ge "$sweep_divisor" ]; then
  echo "KESTREL_SWEEP_SCALE: expected 1, 1/N or 1/N:R with 0 <= R < N, got \"$sweep_scale\"" >&2
  exit 2
fi

sweep_takes() { # INDEX : whether the model with this index (from 0) is in the slice
  [ $(((($1 * 2654435761) % 4294967296 >> 16) % sweep_divisor)) = "$sweep_offset" ]
}

run() { # NAME ARGS... : run kestrel with ARGS, keep output, errors and status
  local name=$1
  shift
  printf '%s\n' "$*" >"$work/$name.cmd"
  "$kestrel" "${relax_args[@]}" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.status"
}

fail() { # NAME MESSAGE : report a failed check of run NAME
  echo "FAIL [kestrel $(cat "$work/$1.cmd")]: $2"
  failures=$((failures + 1))
}

expect_status() { # NAME STATUS
  local got
  got=$(cat "$work/$1.status")
  [ "$got" = "$2" ] || fail "$1" "exit status $got, expected $2"
}

count_lines() { # NAME STREAM TEXT : how often the exact line TEXT occurs
  grep -cxF -- "$3" "$work/$1.$2"
}

expect_count() { # NAME STREAM TEXT N : the exact line TEXT occurs N times
  local got
  got=$(count_lines "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1" "line '$3' occurs $got times on std$2, expected $4"
}

expect_last_line() { # NAME TEXT : the last line of standard output
  local got
  got=$(tail -n 1 "$work/$1.out")
  [ "$got" = "$2" ] || fail "$1" "last line is '$got', expected '$2'"
}

expect_only_lines() { # NAME STREAM LINE... : every line of the stream is one of LINE...
  local line allowed ok
  while IFS= read -r line; do
    ok=0
    for allowed in "${@:3}"; do [ "$line" = "$allowed" ] && ok=1; done
    [ $ok = 1 ] || fail "$1" "unexpected line on std$2: '$line'"
  done <"$work/$1.$2"
}

take_out() { # FILE TEXT : remove each whole line TEXT that was written into other lines
  # A thread that writes a line while another thread writes one too may
  # have its text land inside the other line, and its line end somewhere
  # after it. Each occurrence of TEXT is removed with the first line end
  # after it (line ends cannot be told apart), which restores the other
  # lines; $taken is set to the number of occurrences.
  local content before after
  taken=0
  IFS= read -r -d '' content <"$1"
  [[ $content == *"$2"* ]] || return 0
  while [[ $content == *"$2"* ]]; do
    before=${content%%"$2"*}
    after=${content#*"$2"}
    [[ $after == *$'\n'* ]] && after="${after%%$'\n'*}${after#*$'\n'}"
    content=$before$after
    taken=$((taken + 1))
  done
  printf '%s' "$content" >"$1"
}

untangle_err() { # NAME TEXT : move the line TEXT out of the lines it was written into
  local err=$work/$1.err
  cp "$err" "$err.raw"
  take_out "$err" "$2"
  [ "$taken" = 0 ] && return
  local content
  IFS= read -r -d '' content <"$err"
  { for ((; taken > 0; taken--)); do printf '%s\n' "$2"; done; printf '%s' "$content"; } >"$err"
}

# The driver's notes around the joins of the concurrent engines, in order.
driver_notes=("waiting for fw..." "fw joined" "waiting for bw..." "bw joined")

untangle_out() { # NAME : remove the driver's notes from standard output
  # They are written without the output lock and may land inside the
  # engines' lines; the raw output is kept in NAME.out.raw.
  local out=$work/$1.out note
  cp "$out" "$out.raw"
  for note in "${driver_notes[@]}"; do take_out "$out" "$note"; done
}

show() { # NAME : print everything a run left, to explain a failure
  echo "--- stdout of kestrel $(cat "$work/$1.cmd")"
  if [ -f "$work/$1.out.raw" ]; then cat "$work/$1.out.raw"; else cat "$work/$1.out"; fi
  echo "--- stderr"
  if [ -f "$work/$1.err.raw" ]; then cat "$work/$1.err.raw"; else cat "$work/$1.err"; fi
  echo "--- exit status $(cat "$work/$1.status")"
}

finish() {
  if [ "$failures" != 0 ]; then
    echo "$failures failed checks"
    exit 1
  fi
  echo "all checks passed"
}
