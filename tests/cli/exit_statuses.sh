#!/usr/bin/env bash
# The exit statuses are declared once, in src/run/exit_status.h. This
# compares the other places that state them with that list:
#   - the README's "Exit statuses" table lists exactly the declared ones;
#   - every command-line case expects a declared status;
#   - the program's code returns no status as a bare number.
#
#   exit_statuses.sh SOURCE_DIR
set -euo pipefail
root=$1
header=$root/src/run/exit_status.h

declared=$(sed -nE 's/^ *exit_[a-z_]+ = ([0-9]+),?.*/\1/p' "$header" | sort -n | tr '\n' ' ')
[ -n "$declared" ] || { echo "no exit status declared in $header"; exit 1; }

readme=$(awk '/^## Exit statuses/ { on = 1; next } on && /^## / { on = 0 } on' "$root/README.md" |
  sed -nE 's/^\| *([0-9]+) *\|.*/\1/p' | sort -n | tr '\n' ' ')
fail=0
if [ "$readme" != "$declared" ]; then
  echo "README's exit statuses: $readme; declared: $declared"
  fail=1
fi

for f in "$root"/tests/cli/cases/*.status; do
  s=$(tr -d '[:space:]' <"$f")
  case " $declared" in *" $s "*) ;; *)
    echo "$(basename "$f") expects $s, which is not a declared exit status"
    fail=1 ;;
  esac
done

if grep -nE '(_?exit|exit_status =|return) *\(? *(1|3|5|7|10|99) *\)?;' "$root"/src/{run,model,forward,backward,cli}/*.cpp |
  grep -vE 'return 1;' ; then
  echo "the lines above return an exit status as a bare number (use exit_status.h)"
  fail=1
fi
[ $fail = 0 ] && echo "exit statuses agree: $declared"
exit $fail
