#!/usr/bin/env bash
# Checks the expected verdict of every small generated benchmark model
# (gen_models.py --quick) against the reference checker kestrel-oracle, so a
# family whose "# expect:" line is wrong is caught before it is benchmarked.
# Usage: bench/check_models.sh [BUILD_DIR]   (default: build-bench in the project)
# Exit status 0 when every verdict agrees, 1 otherwise.
set -u

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
oracle=$build/tests/oracle/kestrel-oracle
if [ ! -x "$oracle" ]; then
  echo "no reference checker at $oracle (build the project first)" >&2
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 -B "$here/models/gen_models.py" --quick "$dir" >/dev/null || exit 1

bad=0
count=0
for f in "$dir"/*.tts; do
  line=$(grep -m1 '^# expect: ' "$f")
  read -r _ _ expect _ target <<<"$line"
  got=$(timeout 300 "$oracle" "$f" --target "$target" 2>&1)
  count=$((count + 1))
  if [ "$got" = "$expect" ]; then
    printf '%-30s %s\n' "$(basename "$f")" "$got"
  else
    printf '%-30s expected %s, reference checker says %s\n' "$(basename "$f")" "$expect" "$got"
    bad=$((bad + 1))
  fi
done
echo "$((count - bad)) passed, $bad failed"
[ "$bad" -eq 0 ]
