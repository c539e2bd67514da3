#!/usr/bin/env bash
# The shared suites' evidence confirmed by two SMT solvers: every .spec net
# and every converted .tts beside it under MODELS is run by kestrel (mode C)
# with --witness; each verdict's witness is confirmed by kestrel-check,
# exported by kestrel-check --smtlib, and every obligation answered by z3
# and by cvc5 (each within SOLVER_LIMIT seconds) must be the answer that
# means it holds. Writes one CSV row per model and prints, per suite (the
# folder and the input kind), the verdicts, the witnesses' sizes, the
# SMT-LIB files' sizes and the solvers' times, and the largest certificate.
# A benchmark, not a test: the times are what it reports.
#
#   bench/smtlib_suite.sh [--kestrel K] [--checker C] [--models DIR]
#                         [--time-limit S] [--solver-limit S] [--csv FILE]
set -u
here=$(cd "$(dirname "$0")" && pwd)
kestrel=$here/../build/kestrel
checker=$here/../build/kestrel-check
models=$here/../../shared/models/mist
limit=60
solver_limit=600
csv=$here/results/smtlib-$(date +%Y%m%d-%H%M%S).csv
while [ $# -gt 0 ]; do
  case $1 in
    --kestrel) kestrel=$2; shift ;;
    --checker) checker=$2; shift ;;
    --models) models=$2; shift ;;
    --time-limit) limit=$2; shift ;;
    --solver-limit) solver_limit=$2; shift ;;
    --csv) csv=$2; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 1 ;;
  esac
  shift
done
for tool in z3 cvc5 python3; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
mkdir -p "$(dirname "$csv")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds a command takes, its answers in $work/answers.
timed() {
  local start=$EPOCHREALTIME
  timeout "$solver_limit" "$@" >"$work/answers" 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'
}

echo "suite,model,input,verdict,kind,found_by,size,evidence_s,witness_bytes,smt_bytes,obligations,check,z3_s,z3,cvc5_s,cvc5" >"$csv"
while IFS= read -r spec; do
  base=${spec%.spec}
  suite=$(basename "$(dirname "$spec")")
  model=$(basename "$base")
  read -r _ _ target _ _ <<<"$(grep -m1 '^# target: ' "$base.tts")"
  options=$(sed -n 's/^# options:[[:space:]]*//p' "$base.tts" | head -n1)
  for input in spec tts; do
    w=$work/w
    json=$work/json
    if [ $input = spec ]; then
      file=$spec
      args=()
    else
      file=$base.tts
      # shellcheck disable=SC2206 # the options are flags, split on purpose
      args=(--target "$target" $options)
    fi
    rm -f "$w" "$json"
    "$kestrel" --quiet -t "$limit" --json "$json" --witness "$w" "${args[@]}" "$file" >/dev/null 2>&1
    read -r verdict kind found size evidence_s < <(python3 - "$json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
e = r.get("evidence") or {}
seconds = e.get("find_seconds", 0) + e.get("check_seconds", 0)
print(r["status"], e.get("kind", "-"), (e.get("found_by") or "-").replace(" ", "_"), e.get("size", 0),
      f"{seconds:.2f}")
PY
)
    row="$suite,$model,$input,$verdict,$kind,$found,$size,$evidence_s"
    if [ ! -s "$w" ]; then
      echo "$row,0,0,0,-,0,-,0,-" >>"$csv"
      echo "$suite/$model.$input: $verdict, no witness"
      continue
    fi
    "$checker" "$file" "$w" >/dev/null 2>&1 && check=confirmed || check=REJECTED
    "$checker" --smtlib "$work/o.smt2" "$file" "$w" >"$work/export" 2>&1
    obligations=$(grep -c '^(check-sat)' "$work/o.smt2")
    z3_s=$(timed z3 "$work/o.smt2")
    z3=$(python3 "$here/smt_answers.py" "$work/o.smt2" "$work/answers" | cut -c1-60)
    cvc5_s=$(timed cvc5 --incremental "$work/o.smt2")
    cvc5=$(python3 "$here/smt_answers.py" "$work/o.smt2" "$work/answers" | cut -c1-60)
    echo "$row,$(stat -c %s "$w"),$(stat -c %s "$work/o.smt2"),$obligations,$check,$z3_s,${z3//,/;},$cvc5_s,${cvc5//,/;}" >>"$csv"
    echo "$suite/$model.$input: $verdict $kind of $size by $found in $evidence_s s, $check; $obligations obligations, z3 $z3_s s ($z3), cvc5 $cvc5_s s ($cvc5)"
  done
done < <(find "$models" -name '*.spec' | sort)

echo
echo "CSV: $csv"
python3 - "$csv" <<'PY'
import csv, sys
from collections import defaultdict
rows = list(csv.DictReader(open(sys.argv[1])))
suites = defaultdict(list)
for r in rows:
    suites[(r["suite"], r["input"])].append(r)
print(f"{'suite':<22} {'input':<5} {'runs':>4} {'verdicts':>8} {'evidence s':>10} {'witness kB':>10} {'smt kB':>9} {'oblig.':>8} {'z3 s':>8} {'cvc5 s':>8}  all confirmed")
for (suite, inp), rs in sorted(suites.items()):
    done = [r for r in rs if int(r["smt_bytes"]) > 0]
    ok = all(r["check"] == "confirmed" and r["z3"].startswith("ok") and r["cvc5"].startswith("ok") for r in done)
    total = lambda k: sum(float(r[k]) for r in done)
    print(f"{suite:<22} {inp:<5} {len(rs):>4} {len(done):>8} {total('evidence_s'):>10.2f} {total('witness_bytes')/1e3:>10.1f} {total('smt_bytes')/1e3:>9.1f} "
          f"{int(total('obligations')):>8} {total('z3_s'):>8.2f} {total('cvc5_s'):>8.2f}  {'yes' if ok else 'NO'}")
certs = [r for r in rows if r["kind"] in ("certificate", "invariant") and int(r["smt_bytes"]) > 0]
spec = [r for r in certs if r["input"] == "spec"]
by = defaultdict(int)
for r in spec:
    by[r["found_by"]] += 1
print(f"safe .spec verdicts: {len(spec)}, each with a certificate over the net's places: "
      f"{sum(1 for r in spec if r['kind'] == 'certificate')}; found by: " +
      ", ".join(f"{k.replace('_', ' ')} {n}" for k, n in sorted(by.items())))
if certs:
    big = max(certs, key=lambda r: int(r["size"]))
    print(f"largest certificate: {big['suite']}/{big['model']}.{big['input']}: {big['kind']} of {big['size']} "
          f"(found by {big['found_by']}), {int(big['smt_bytes'])/1e3:.1f} kB of SMT-LIB, {big['obligations']} obligations, "
          f"z3 {big['z3_s']} s, cvc5 {big['cvc5_s']} s")
    big = max(certs, key=lambda r: int(r["smt_bytes"]))
    print(f"largest SMT-LIB file: {big['suite']}/{big['model']}.{big['input']}: {big['kind']} of {big['size']}, "
          f"{int(big['smt_bytes'])/1e3:.1f} kB, {big['obligations']} obligations, z3 {big['z3_s']} s, cvc5 {big['cvc5_s']} s")
PY
