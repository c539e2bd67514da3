#!/usr/bin/env bash
# Runs the benchmark suite: kestrel on the generated model families
# (bench/models/gen_models.py, written into a scratch directory) and on the
# converted models under ../shared/models/ (read in place), in each of the
# chosen modes, each run under a time limit. Prints one aligned table (model,
# mode, verdict, expected verdict, wall and CPU seconds, peak resident memory,
# the key counters), all read from kestrel's --json report, and writes it as
# CSV under bench/results/. Seconds are written to 0.0001 s (kestrel's own
# clocks), so that runs of a few milliseconds stay apart; a run that wrote
# no report (killed, or crashed) has its wall time from this script's clock
# and its CPU time from GNU time, to 0.01 s.
#
# A timeout or memory-out is a row, not a failure. A finished run whose
# verdict disagrees with the expected one is flagged WRONG, and so is a run
# that ends in an error; either makes the script exit 1 at the end.
#
# The time limit is in seconds of one core per search: kestrel's --time-limit
# counts the CPU seconds of all its threads, so the concurrent modes (C, FC),
# which run both searches at once, get twice the limit in CPU seconds, the
# same wall time when both searches run flat out. An outer `timeout` (twice
# the limit plus 30 s of wall time, room for a loaded machine) guards against
# a run that ignores its limit. When C, F and B all ran, the comparison of
# the concurrent mode with the single ones (bench/compare_modes.py) follows
# the table.
set -u

usage() {
  cat <<'EOF'
usage: scripts/bench.sh [options]
  --modes "C F B"     modes to run, space separated       (env BENCH_MODES)
  --time-limit S      seconds per search and run [60]     (env BENCH_TIME_LIMIT)
  --mem-limit MB      kestrel's --mem-limit per run [8192] (env BENCH_MEM_LIMIT)
  --filter REGEX      only models whose name matches       (env BENCH_FILTER)
  --quick             small family sizes and a handful of shared models
                                                           (env BENCH_QUICK=1)
  --no-families       skip the generated families
  --no-shared         skip the shared models
  --kestrel PATH      binary to run [build-bench/kestrel]  (env KESTREL)
  --options "OPTS"    kestrel options added to every run, e.g. "--relax off"
                                                           (env BENCH_OPTIONS)
  --shared-dir DIR    shared models [../shared/models]     (env BENCH_SHARED_DIR)
  --csv FILE          CSV to write [bench/results/bench-DATE.csv]
  --keep-logs         keep every run's output next to the CSV (default: only
                      the output of WRONG and ERROR runs)
  --repeat N          run every model N times in a row [1]; the summary
                      then lists, per model and mode, in how many runs it
                      was decided and the spread of the wall times, and
                      flags the models decided in some runs but not all
                                                           (env BENCH_REPEAT)
  --evidence          every run also finds and checks the evidence of its
                      verdict (--check --witness); the "evidence" column holds
                      its size: "run:N" (steps of the counterexample),
                      "certificate:N" or "invariant:N" (states of the
                      backward or forward certificate)
Model names are FAMILY-VARIANT-nSIZE for the families and the path below the
shared directory without ".tts" for the shared models (e.g. mist/PN/kanban);
a shared model's .spec source beside it runs too, as NAME.spec.
EOF
}

root=$(cd "$(dirname "$0")/.." && pwd)
modes=${BENCH_MODES:-C F B}
limit=${BENCH_TIME_LIMIT:-60}
mem_limit=${BENCH_MEM_LIMIT:-8192}
filter=${BENCH_FILTER:-}
quick=${BENCH_QUICK:-0}
families=1
shared=1
kestrel=${KESTREL:-$root/build-bench/kestrel}
extra_options=${BENCH_OPTIONS:-}
shared_dir=${BENCH_SHARED_DIR:-$root/../shared/models}
csv=""
keep_logs=0
evidence=0
repeat=${BENCH_REPEAT:-1}

while [ $# -gt 0 ]; do
  case $1 in
    --modes) modes=$2; shift ;;
    --time-limit) limit=$2; shift ;;
    --mem-limit) mem_limit=$2; shift ;;
    --filter) filter=$2; shift ;;
    --quick) quick=1 ;;
    --no-families) families=0 ;;
    --no-shared) shared=0 ;;
    --kestrel) kestrel=$2; shift ;;
    --options) extra_options=$2; shift ;;
    --shared-dir) shared_dir=$2; shift ;;
    --csv) csv=$2; shift ;;
    --keep-logs) keep_logs=1 ;;
    --evidence) evidence=1 ;;
    --repeat) repeat=$2; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "bench.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

case $limit in '' | *[!0-9]* | 0) echo "bench.sh: --time-limit needs a positive number of seconds" >&2; exit 2 ;; esac
case $mem_limit in '' | *[!0-9]*) echo "bench.sh: --mem-limit needs a number of megabytes" >&2; exit 2 ;; esac
case $repeat in '' | *[!0-9]* | 0) echo "bench.sh: --repeat needs a positive number of runs" >&2; exit 2 ;; esac
if [ ! -x "$kestrel" ]; then
  echo "bench.sh: no kestrel binary at $kestrel (build it, or pass --kestrel)" >&2
  exit 2
fi
if [ ! -x /usr/bin/time ]; then
  echo "bench.sh: GNU time (/usr/bin/time) is missing: run scripts/install-deps.sh" >&2
  exit 2
fi

# Shared models of the quick selection: small, and both verdicts.
quick_shared=(mist/PN/basicME mist/PN/kanban mist/PN/leabasicapproach mist/boundedPN/peterson
  mist/BroadcastProtocols/german mist/PN+TRANS/efm)

stamp=$(date +%Y%m%d-%H%M%S)
results=$root/bench/results
mkdir -p "$results"
[ -n "$csv" ] || csv=$results/bench-$stamp.csv
logs=${csv%.csv}-logs
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The model list: lines "name<TAB>path<TAB>expected<TAB>target<TAB>extra options".
list=$scratch/models.tsv
: >"$list"
if [ "$families" = 1 ]; then
  gen_args=()
  [ "$quick" = 1 ] && gen_args+=(--quick)
  # In the order written: family by family, sizes ascending.
  python3 -B "$root/bench/models/gen_models.py" "${gen_args[@]}" "$scratch/families" >"$scratch/families.txt" ||
    exit 2
  while IFS= read -r f; do
    read -r _ _ expect _ target <<<"$(grep -m1 '^# expect: ' "$f")"
    printf '%s\t%s\t%s\t%s\t\n' "$(basename "$f" .tts)" "$f" "$expect" "$target" >>"$list"
  done <"$scratch/families.txt"
fi
if [ "$shared" = 1 ]; then
  if [ ! -d "$shared_dir" ]; then
    echo "bench.sh: no shared models at $shared_dir (skipping them)" >&2
  else
    while IFS= read -r f; do
      name=${f#"$shared_dir"/}
      name=${name%.tts}
      if [ "$quick" = 1 ] && [[ " ${quick_shared[*]} " != *" $name "* ]]; then
        continue
      fi
      # "# target: 30|18 expect: UNSAFE" and "# options: FLAGS".
      read -r _ _ target _ expect <<<"$(grep -m1 '^# target: ' "$f")"
      options=$(sed -n 's/^# options:[[:space:]]*//p' "$f" | head -n1)
      # "?" for no known verdict: an empty field would vanish when the list
      # is read back (tabs are whitespace to `read`).
      [ "$expect" = UNKNOWN ] && expect="?"
      printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$f" "$expect" "$target" "$options" >>"$list"
      # The net's .spec source beside it, read as a net: the file gives the
      # target and the initial marking ("-": no --target).
      if [ -f "${f%.tts}.spec" ]; then
        printf '%s\t%s\t%s\t%s\t\n' "$name.spec" "${f%.tts}.spec" "$expect" - >>"$list"
      fi
    done < <(find "$shared_dir" -name '*.tts' | LC_ALL=C sort)
  fi
fi
if [ -n "$filter" ]; then
  awk -F '\t' -v re="$filter" '$1 ~ re' "$list" >"$list.sel"
  mv "$list.sel" "$list"
fi
if [ ! -s "$list" ]; then
  echo "bench.sh: no model selected" >&2
  exit 2
fi

# Column widths: the model column fits the longest name.
wmodel=$(cut -f1 "$list" | awk '{ if (length($0) > w) w = length($0) } END { print (w > 5 ? w : 5) }')
row_format="%-${wmodel}s %-4s %-8s %-8s %9s %9s %8s %10s %9s %8s %-5s %-14s %8s %8s %s\n"
# shellcheck disable=SC2059 # the format is built above on purpose
printf "$row_format" model mode verdict expected wall_s cpu_s rss_mb fw_iters bw_iters prunes first evidence find_s check_s check
echo "model,mode,verdict,expected,wall_s,cpu_s,rss_mb,fw_iterations,bw_iterations,prunes,first,evidence,evidence_find_s,evidence_check_s,check,time_limit_s,run" >"$csv"

# The fields of a row from kestrel's JSON report, on one line: status, wall
# and CPU seconds (reading, searching and evidence), peak resident MB,
# deciding search, forward iterations, backward iterations, prune
# iterations, evidence ("kind:size" or "-"), whether it was checked, and the
# seconds spent finding and checking it ("-" without evidence).
# Prints nothing when the report is missing or empty (the run was killed).
read_report() { # file
  python3 -c '
import json, sys
try:
    r = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    sys.exit(0)
t = r["time"]
wall = sum(t[p]["wall"] for p in ("reading", "searching", "evidence"))
cpu = sum(t[p]["cpu"] for p in ("reading", "searching", "evidence"))
first = {"forward": "fw", "backward": "bw"}.get(r["decided_by"], "-")
ev = r["evidence"]
print(r["status"], "%.4f" % wall, "%.4f" % cpu, "%.1f" % (r["peak_rss_kib"] / 1024), first,
      r["forward"]["iterations"], r["backward"]["work_iterations"] + r["backward"]["prune_iterations"],
      r["backward"]["prune_iterations"], "%s:%d" % (ev["kind"], ev["size"]) if ev else "-",
      "yes" if ev and ev["checked"] else "no",
      "%.4f" % ev["find_seconds"] if ev else "-", "%.4f" % ev["check_seconds"] if ev else "-")
' "$1"
}

wrong=0
errors=0
timeouts=0
runs=0
while IFS=$'\t' read -r name path expect target options; do
  for mode in $modes; do
   for run in $(seq 1 "$repeat"); do
    runs=$((runs + 1))
    run_suffix=""
    [ "$repeat" -gt 1 ] && run_suffix=.$run
    cpu_limit=$limit
    case $mode in C | FC) cpu_limit=$((2 * limit)) ;; esac
    out=$scratch/run.out
    tfile=$scratch/run.time
    report=$scratch/run.json
    witness=$scratch/run.witness
    rm -f "$witness" "$report"
    evidence_args=()
    target_args=(--target "$target")
    [ "$target" = - ] && target_args=()
    [ "$evidence" = 1 ] && evidence_args=(--check --witness "$witness")
    # Microseconds since the epoch (the locale's decimal mark taken out).
    started=${EPOCHREALTIME/[.,]/}
    # shellcheck disable=SC2086 # $extra_options and $options hold flags, split on purpose
    /usr/bin/time -f '%e %U %S %M' -o "$tfile" \
      timeout -k 5 $((2 * limit + 30)) "$kestrel" --stats --json "$report" --mode "$mode" "${target_args[@]}" \
      --time-limit "$cpu_limit" --mem-limit "$mem_limit" "${evidence_args[@]}" $extra_options $options "$path" >"$out" 2>&1
    status=$?
    ended=${EPOCHREALTIME/[.,]/}
    first=- fw_iters=- bw_iters=- prunes=- size=- checked=no find_s=- check_s=-
    read -r verdict wall cpu rss first fw_iters bw_iters prunes size checked find_s check_s <<<"$(read_report "$report")"
    if [ -z "$verdict" ]; then
      # No report: the outer timeout (124, 137) or a crash ended the run.
      # GNU time writes "Command exited with non-zero status N" before the figures.
      read -r _ user sys rss_kb <<<"$(tail -n1 "$tfile")"
      wall=$(awk -v us=$((ended - started)) 'BEGIN { printf "%.4f", us / 1e6 }')
      cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
      rss=$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')
      if [ "$status" = 124 ] || [ "$status" = 137 ]; then verdict=TIMEOUT; else verdict=ERROR:$status; fi
    elif [ "$status" = 124 ] || [ "$status" = 137 ]; then
      # The outer timeout's SIGTERM ended a run that had not used its CPU
      # time (in lockstep one search often waits for the other): a timeout.
      verdict=TIMEOUT
    elif [ "$verdict" = ERROR ] || [ "$verdict" = UNKNOWN ] || [ "$verdict" = INTERRUPTED ]; then
      verdict=$verdict:$status
    fi
    check=ok
    case $verdict in
      TIMEOUT | MEMOUT) check=-; timeouts=$((timeouts + 1)) ;;
      ERROR:* | UNKNOWN:* | INTERRUPTED:*) check="ERROR <<<<<<<<"; errors=$((errors + 1)) ;;
      *)
        if [ "$expect" = "?" ]; then
          check=-
        elif [ "$verdict" != "$expect" ]; then
          check="WRONG VERDICT <<<<<<<<"
          wrong=$((wrong + 1))
        fi
        ;;
    esac
    # A verdict whose evidence was not confirmed is an error of its own.
    if [ "$evidence" = 1 ] && { [ "$verdict" = SAFE ] || [ "$verdict" = UNSAFE ]; } && [ "$checked" != yes ]; then
      check="EVIDENCE NOT CHECKED <<<<<<<<"
      errors=$((errors + 1))
    fi
    # shellcheck disable=SC2059
    printf "$row_format" "$name" "$mode" "$verdict" "$expect" "$wall" "$cpu" "$rss" \
      "$fw_iters" "$bw_iters" "$prunes" "$first" "$size" "$find_s" "$check_s" "$check"
    echo "$name,$mode,$verdict,$expect,$wall,$cpu,$rss,$fw_iters,$bw_iters,$prunes,$first,$size,$find_s,$check_s,${check%% *},$limit,$run" >>"$csv"
    if [ "$keep_logs" = 1 ] || { [ "$check" != ok ] && [ "$check" != - ]; }; then
      mkdir -p "$logs"
      {
        echo "# $kestrel --stats --mode $mode --target '$target' --time-limit $cpu_limit --mem-limit $mem_limit $extra_options $options $path"
        cat "$out"
      } >"$logs/${name//\//_}.$mode$run_suffix.log"
    fi
   done
  done
done <"$list"

if [[ " $modes " == *" C "* && " $modes " == *" F "* && " $modes " == *" B "* ]]; then
  echo
  python3 -B "$root/bench/compare_modes.py" "$csv"
fi
if [ "$repeat" -gt 1 ]; then
  echo
  python3 -B "$root/bench/summarize_runs.py" "$csv"
fi
echo
echo "$runs runs: $wrong wrong verdicts, $errors errors, $timeouts timeouts or memory-outs"
echo "CSV: $csv"
[ -d "$logs" ] && echo "logs: $logs"
if [ "$wrong" -gt 0 ] || [ "$errors" -gt 0 ]; then
  echo "FAILED: $wrong wrong verdicts, $errors errors (marked <<<<<<<< above)"
  exit 1
fi
exit 0
