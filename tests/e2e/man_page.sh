#!/usr/bin/env bash
# The manual pages match the programs: every option that --help lists is in
# the page, every key of a real --json report is in its OUTPUT section, and
# man renders each page with its hand-written sections.
#
#   man_page.sh KESTREL KESTREL_CHECK MAN_DIR EXAMPLES_DIR
set -u
kestrel=$1
checker=$2
man_dir=$3
examples=$4
here=$(dirname "$0")
. "$here/check.sh"
printf '%s\n' "(man page)" >"$work/page.cmd"

# The page source with roff escapes of "-" undone, and the rendered page.
source_text() { sed 's/\\-/-/g; s/\\f[BIRP]//g; s/\\,//g; s/\\\///g' "$1"; }
rendered() { MANWIDTH=200 man -l -P cat "$1" 2>"$work/man.err"; }

for program in kestrel kestrel-check; do
  page=$man_dir/$program.1
  bin=$kestrel
  [ $program = kestrel-check ] && bin=$checker
  if [ ! -s "$page" ]; then
    fail page "no manual page at $page"
    continue
  fi
  rendered "$page" >"$work/$program.txt" || fail page "man cannot render $page: $(cat "$work/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION "SEE ALSO"; do
    grep -q "^$section" "$work/$program.txt" || fail page "$program.1 has no $section section"
  done
  source_text "$page" >"$work/$program.src"
  for option in $("$bin" --help | grep -oE -- '--[a-z][a-z_-]*' | sort -u); do
    grep -qF -- "$option" "$work/$program.src" || fail page "$program.1 does not list $option"
  done
done

# kestrel's hand-written sections, and every key a report really has.
for section in "EXIT STATUS" OUTPUT "WITNESS FORMAT"; do
  grep -q "^$section" "$work/kestrel.txt" || fail page "kestrel.1 has no $section section"
done
"$kestrel" --quiet --json - --check --target '1|2,2' "$examples/race.tts" 2>/dev/null | head -n 1 >"$work/report.json"
# The page source, where no line breaking can split a key.
output=$(sed -n '/^\.SH OUTPUT/,/^\.SH "\{0,1\}WITNESS FORMAT/p' "$work/kestrel.src" | tr -s ' \n' ' ')
for key in $(python3 -c '
import json, sys
def keys(o):
    for k, v in o.items():
        yield k
        if isinstance(v, dict):
            yield from keys(v)
print(" ".join(sorted(set(keys(json.load(open(sys.argv[1])))))))' "$work/report.json"); do
  [[ $output == *"$key"* ]] || fail page "kestrel.1 does not document the JSON key $key"
done
for status in 0 10 1 3 5 7 99; do
  sed -n '/^EXIT STATUS/,/^OUTPUT/p' "$work/kestrel.txt" | grep -qE "^ +$status\b" ||
    fail page "kestrel.1 does not describe exit status $status"
done
finish
