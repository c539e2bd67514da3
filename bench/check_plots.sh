#!/usr/bin/env bash
# The benchmark's plots and CSV readers on small hand-made CSVs in a scratch
# folder: bench/cactus.py (what make bench-plot runs) on a CSV as bench.sh
# writes it now and on one of an older run (fewer columns, seconds to 0.01),
# without a CSV (the newest one under --results, or a clear message with
# --no-bench), and, given a kestrel binary, the quick benchmark it runs first
# when there is no CSV yet, cut to one model; bench/compare_modes.py and
# bench/summarize_runs.py on both CSVs; bench/mcc_plot.py on a CSV shaped as
# bench/mcc_bench.py writes it. Checks exit statuses, non-empty PNG files and
# the counts and times the scripts print; never how long anything took.
#
# usage: bench/check_plots.sh [KESTREL]
# Exit status 77 (skipped) when gnuplot is missing.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
kestrel=${1:-}
if ! command -v gnuplot >/dev/null; then
  echo "SKIP: gnuplot is missing"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# A PNG file of more than its signature.
is_png() { # file
  [ -s "$1" ] && [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] &&
    [ "$(stat -c %s "$1")" -gt 1000 ]
}
expect_line() { # file text what
  grep -qF -- "$2" "$1" || { fail "$3: no line with '$2' in:"; sed 's/^/  | /' "$1"; }
}

cat >"$tmp/new.csv" <<'EOF'
model,mode,verdict,expected,wall_s,cpu_s,rss_mb,fw_iterations,bw_iterations,prunes,first,evidence,evidence_find_s,evidence_check_s,check,time_limit_s,run
a,C,SAFE,SAFE,0.0012,0.0020,4.6,50,0,0,fw,-,-,-,ok,10,1
a,F,SAFE,SAFE,0.0004,0.0004,4.4,0,0,0,-,-,-,-,ok,10,1
a,B,SAFE,SAFE,0.0030,0.0030,4.4,0,3,0,-,-,-,-,ok,10,1
b,C,UNSAFE,UNSAFE,0.0150,0.0290,5.0,120,7,0,bw,-,-,-,ok,10,1
b,F,TIMEOUT,UNSAFE,10.0021,10.0000,80.1,9000,0,0,-,-,-,-,-,10,1
b,B,UNSAFE,UNSAFE,0.2500,0.2490,9.0,0,70,2,-,-,-,-,ok,10,1
c,C,SAFE,SAFE,0.0000,0.0001,4.5,3,0,0,fw,-,-,-,ok,10,1
c,F,SAFE,SAFE,0.0009,0.0008,4.5,3,0,0,-,-,-,-,ok,10,1
c,B,TIMEOUT,SAFE,10.0005,10.0000,60.0,0,900,0,-,-,-,-,-,10,1
EOF
# The header of an older bench.sh, before the evidence and run columns.
cat >"$tmp/old.csv" <<'EOF'
model,mode,verdict,expected,wall_s,cpu_s,rss_mb,fw_states,bw_iterations,prunes,first,check,time_limit_s
a,C,SAFE,SAFE,0.01,0.01,4.6,50,0,0,fw,ok,60
a,F,SAFE,SAFE,0.00,0.00,4.4,0,0,0,-,ok,60
a,B,SAFE,SAFE,0.02,0.02,4.4,0,3,0,-,ok,60
b,C,UNSAFE,UNSAFE,0.03,0.05,5.0,120,7,0,bw,ok,60
b,F,SAFE,UNSAFE,0.01,0.01,4.4,0,0,0,-,WRONG,60
b,B,MEMOUT,UNSAFE,3.10,3.00,8192.0,0,70,2,-,-,60
EOF

# cactus.py on the current CSV: a line per mode, undecided runs left out,
# sub-millisecond times kept as written.
out=$tmp/cactus.out
if ! python3 -B "$root/bench/cactus.py" --no-bench --out "$tmp/new.png" "$tmp/new.csv" >"$out" 2>&1; then
  fail "cactus.py on the current CSV exited with $?"
  cat "$out"
fi
is_png "$tmp/new.png" || fail "cactus.py wrote no PNG for the current CSV"
expect_line "$out" "new C: 3 of 3 decided, total 0.0162 s, fastest 0.0000 s, median 0.0012 s, slowest 0.0150 s" \
  "cactus.py, current CSV"
expect_line "$out" "new F: 2 of 3 decided, total 0.0013 s, fastest 0.0004 s" "cactus.py, current CSV"
expect_line "$out" "new B: 2 of 3 decided, total 0.2530 s" "cactus.py, current CSV"

# Both CSVs under labels; the older one has fewer columns, and its wrong
# verdict does not count as decided.
if ! python3 -B "$root/bench/cactus.py" --no-bench --out "$tmp/both.png" --title "old and new" \
  older="$tmp/old.csv" newer="$tmp/new.csv" >"$out" 2>&1; then
  fail "cactus.py on the older and the current CSV exited with $?"
  cat "$out"
fi
is_png "$tmp/both.png" || fail "cactus.py wrote no PNG for two CSVs"
expect_line "$out" "older C: 2 of 2 decided, total 0.0400 s" "cactus.py, older CSV"
expect_line "$out" "older B: 1 of 2 decided" "cactus.py, older CSV"
expect_line "$out" "older F: 1 of 2 decided (1 wrong verdict not counted)" "cactus.py, older CSV"
expect_line "$out" "newer F: 2 of 3 decided" "cactus.py, two CSVs"

# --models keeps the matching models only.
python3 -B "$root/bench/cactus.py" --no-bench --out "$tmp/b.png" --models '^b$' "$tmp/new.csv" >"$out" 2>&1 ||
  fail "cactus.py --models exited with $?"
expect_line "$out" "new C: 1 of 1 decided, total 0.0150 s" "cactus.py --models"

# No CSV under --results and --no-bench: a message saying so, no usage
# text, no plot.
mkdir "$tmp/empty"
python3 -B "$root/bench/cactus.py" --no-bench --results "$tmp/empty" --out "$tmp/none.png" >"$out" 2>&1
status=$?
[ "$status" = 2 ] || fail "cactus.py without a CSV: exit status $status, not 2"
expect_line "$out" "no benchmark CSV yet" "cactus.py without a CSV"
if grep -qi "usage" "$out"; then fail "cactus.py without a CSV printed a usage text"; cat "$out"; fi
[ ! -e "$tmp/none.png" ] || fail "cactus.py without a CSV wrote a plot"

# Without a CSV named it draws the newest one under --results.
mkdir "$tmp/results"
cp "$tmp/new.csv" "$tmp/results/bench-b.csv"
cp "$tmp/old.csv" "$tmp/results/bench-z.csv"
touch -d '2026-01-01 00:00' "$tmp/results/bench-z.csv"
python3 -B "$root/bench/cactus.py" --no-bench --results "$tmp/results" --out "$tmp/newest.png" >"$out" 2>&1 ||
  fail "cactus.py on the newest CSV exited with $?"
expect_line "$out" "the newest CSV: $tmp/results/bench-b.csv" "cactus.py, newest CSV"
expect_line "$out" "bench-b C: 3 of 3 decided" "cactus.py, newest CSV"
is_png "$tmp/newest.png" || fail "cactus.py wrote no PNG for the newest CSV"

# The readers of the same CSVs: the ratio of C to the faster single mode on
# model a is 0.0012 / 0.0004 (3.00) in the current CSV; in the older one a
# time of 0.00 counts as its resolution, 0.01 (1.00).
python3 -B "$root/bench/compare_modes.py" "$tmp/new.csv" >"$out" 2>&1 || fail "compare_modes.py exited with $?"
grep -qE '^a +SAFE +0\.0012 +0\.0004 +0\.0030 +3\.00 ' "$out" || { fail "compare_modes.py, current CSV:"; cat "$out"; }
python3 -B "$root/bench/compare_modes.py" "$tmp/old.csv" >"$out" 2>&1 || fail "compare_modes.py (older CSV) exited with $?"
grep -qE '^a +SAFE +0\.01 +0\.00 +0\.02 +1\.00 ' "$out" || { fail "compare_modes.py, older CSV:"; cat "$out"; }
python3 -B "$root/bench/summarize_runs.py" "$tmp/old.csv" "$tmp/new.csv" >"$out" 2>&1 ||
  fail "summarize_runs.py exited with $?"
expect_line "$out" "decided in every run: 7, in some runs only: 0, in none: 2" "summarize_runs.py, current CSV"
expect_line "$out" "mode F: 2 models; decided in every run: A 2, B 1" "summarize_runs.py, both CSVs"
expect_line "$out" "summed median wall seconds over the 1 both decide: A 0.0000, B 0.0004" "summarize_runs.py"

# mcc_plot.py: the groups of questions (RC and RF split by shape), kestrel's
# answers by verdict, the 2025 tools' by answered_in_2025_by, an unasked id
# in no group.
cat >"$tmp/mcc-20270101-000000.csv" <<'EOF'
instance,examination,formula,shape,answer,oracle,verdict,seconds,techniques,tools_2025,mixed_file
N-PT-1,ReachabilityCardinality,N-PT-1-ReachabilityCardinality-2025-00,cov,TRUE,TRUE,right,0.004,X,ITS-Tools Tapaal smpt,no
N-PT-1,ReachabilityCardinality,N-PT-1-ReachabilityCardinality-2025-01,cov,FALSE,TRUE,wrong,1.250,X,ITS-Tools Tapaal,no
N-PT-1,ReachabilityCardinality,N-PT-1-ReachabilityCardinality-2025-02,cov,,FALSE,none,,,Tapaal,no
N-PT-1,ReachabilityCardinality,N-PT-1-ReachabilityCardinality-2025-03,other,,TRUE,none,,,ITS-Tools Tapaal smpt,no
N-PT-1,ReachabilityFireability,N-PT-1-ReachabilityFireability-2025-00,cov,TRUE,?,unknown,0.000,X,,no
N-PT-1,ReachabilityFireability,N-PT-1-ReachabilityFireability-2025-01,other,TRUE,TRUE,right,0.020,X,smpt,no
N-PT-1,UpperBounds,N-PT-1-UpperBounds-2025-00,bound,3,3,right,0.300,X,ITS-Tools Tapaal,no
N-PT-1,OneSafe,OneSafe,coverability,TRUE,FALSE,disputed,2.000,X,ITS-Tools Tapaal,yes
N-PT-1,QuasiLiveness,QuasiLiveness,per-transition,,TRUE,none,,,Tapaal,no
N-PT-1,ReachabilityCardinality,N-PT-1-ReachabilityCardinality-2024-07,,TRUE,?,unasked,0.010,X,,no
EOF
mcc=$tmp/mcc-20270101-000000.csv
if ! python3 -B "$root/bench/mcc_plot.py" "$mcc" --out "$tmp/mcc.png" --cactus "$tmp/mcc-cactus.png" >"$out" 2>&1; then
  fail "mcc_plot.py exited with $?"
  cat "$out"
fi
is_png "$tmp/mcc.png" || fail "mcc_plot.py wrote no PNG of bars"
is_png "$tmp/mcc-cactus.png" || fail "mcc_plot.py wrote no PNG of the cactus"
# group | questions | kestrel | right | wrong | disputed | no agreed answer | TAPAAL | ITS-Tools | SMPT
expect_line "$out" "| RC cov | 3 | 2 | 1 | 1 | 0 | 0 | 3 | 2 | 1 |" "mcc_plot.py"
expect_line "$out" "| RC other | 1 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 1 |" "mcc_plot.py"
expect_line "$out" "| RF cov | 1 | 1 | 0 | 0 | 0 | 1 | 0 | 0 | 0 |" "mcc_plot.py"
expect_line "$out" "| RF other | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 1 |" "mcc_plot.py"
expect_line "$out" "| UB | 1 | 1 | 1 | 0 | 0 | 0 | 1 | 1 | 0 |" "mcc_plot.py"
expect_line "$out" "| OS | 1 | 1 | 0 | 0 | 1 | 0 | 1 | 1 | 0 |" "mcc_plot.py"
expect_line "$out" "| QL | 1 | 0 | 0 | 0 | 0 | 0 | 1 | 0 | 0 |" "mcc_plot.py"
expect_line "$out" "in no group): 1" "mcc_plot.py"
# The cactus counts right answers and answers without an agreed one.
expect_line "$out" "(4 answers)" "mcc_plot.py --cactus"

# Without a CSV: the newest mcc-*.csv under --results, never the -files.csv
# beside it; none at all, a message.
mkdir "$tmp/mcc-results"
printf 'instance,examination,wall_s,peak_kib,exit_status\nN-PT-1,OneSafe,2.1,5000,0\n' \
  >"$tmp/mcc-results/mcc-20270101-000000-files.csv"
python3 -B "$root/bench/mcc_plot.py" --results "$tmp/mcc-results" --out "$tmp/mcc-none.png" >"$out" 2>&1
status=$?
[ "$status" = 2 ] || fail "mcc_plot.py without a CSV: exit status $status, not 2"
expect_line "$out" "no contest benchmark CSV yet" "mcc_plot.py without a CSV"
cp "$mcc" "$tmp/mcc-results/"
touch "$tmp/mcc-results/mcc-20270101-000000-files.csv"
python3 -B "$root/bench/mcc_plot.py" --results "$tmp/mcc-results" --out "$tmp/mcc-newest.png" >"$out" 2>&1 ||
  fail "mcc_plot.py on the newest CSV exited with $?"
expect_line "$out" "| RC cov | 3 | 2 |" "mcc_plot.py, newest CSV"
is_png "$tmp/mcc-newest.png" || fail "mcc_plot.py wrote no PNG for the newest CSV"

# The quick benchmark run first when there is no CSV yet, cut to one model
# and one mode: it writes a CSV with seconds to 0.0001 s, and the plot. Not
# with a sanitizer build: the benchmark runs under a memory limit, which
# such a build cannot start within.
if [ -n "$kestrel" ] && grep -qaE '__(asan|tsan)_init' "$kestrel"; then
  echo "the quick benchmark is not run with a sanitizer build of kestrel"
elif [ -n "$kestrel" ]; then
  mkdir "$tmp/fresh" "$tmp/no-shared"
  BENCH_FILTER='^spinlock-ttas-n2$' BENCH_MODES=C BENCH_TIME_LIMIT=10 BENCH_SHARED_DIR=$tmp/no-shared \
    python3 -B "$root/bench/cactus.py" --results "$tmp/fresh" --kestrel "$kestrel" --out "$tmp/fresh.png" \
    >"$out" 2>&1 || { fail "cactus.py with the quick benchmark exited with $?"; cat "$out"; }
  expect_line "$out" "running the quick benchmark" "cactus.py, no CSV yet"
  is_png "$tmp/fresh.png" || fail "cactus.py wrote no PNG after the quick benchmark"
  written=$(ls "$tmp"/fresh/bench-*.csv 2>/dev/null)
  if [ "$(echo "$written" | grep -c .)" != 1 ]; then
    fail "the quick benchmark did not write one CSV under --results: '$written'"
  else
    expect_line "$out" "$(basename "$written" .csv): 1 of 1 decided" "cactus.py, no CSV yet"
    awk -F, 'NR > 1 { print $1, $2, $3, $5, $6 }' "$written" >"$tmp/rows"
    if [ "$(wc -l <"$tmp/rows")" != 1 ] ||
      ! grep -qE '^spinlock-ttas-n2 C SAFE [0-9]+\.[0-9]{4} [0-9]+\.[0-9]{4}$' "$tmp/rows"; then
      fail "the quick benchmark's CSV:"
      cat "$written"
    fi
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "plots: all checks passed"
