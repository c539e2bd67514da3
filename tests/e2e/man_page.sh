#!/usr/bin/env bash
# The manual pages match the programs: every option that --help lists is in
# the page, every key of a real --json report is in its OUTPUT section, every
# column of a real progress table in its PROGRESS TABLE section (and in the
# README), every exit status in EXIT STATUS; man renders each page with its
# hand-written sections, at several widths, without a single warning; and no
# page holds a path of the machine it was built on.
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
  # Warnings are errors: a line troff cannot break or adjust reads badly.
  for width in 50 65 80 120; do
    MANWIDTH=$width man --warnings=all -l -P cat "$page" >/dev/null 2>"$work/man.err"
    [ -s "$work/man.err" ] && fail page "$program.1 at width $width: $(head -n 3 "$work/man.err")"
  done
  for tree in "$(cd "$man_dir/.." && pwd)" "$(cd "$examples/.." && pwd)"; do
    grep -qF -- "$tree" "$page" && fail page "$program.1 holds the path $tree"
  done
  for section in NAME SYNOPSIS DESCRIPTION "SEE ALSO"; do
    grep -q "^$section" "$work/$program.txt" || fail page "$program.1 has no $section section"
  done
  source_text "$page" >"$work/$program.src"
  for option in $("$bin" --help | grep -oE -- '--[a-z][a-z_-]*' | sort -u); do
    grep -qF -- "$option" "$work/$program.src" || fail page "$program.1 does not list $option"
  done
done

# The README documents exactly the options the programs list: every option
# of kestrel's --help in its "Command line" section and no option there that
# --help lacks, every option of kestrel-check's --help somewhere in it.
readme=$examples/../README.md
printf '%s\n' "(README)" >"$work/readme.cmd"
command_line=$(awk '/^## Command line/ { on = 1; next } on && /^## / { on = 0 } on' "$readme")
listed=$("$kestrel" --help | grep -oE -- '--[a-z][a-z_-]*' | sort -u)
for option in $listed; do
  grep -qF -- "\`$option" <<<"$command_line" || fail readme "the README's Command line section does not document $option"
done
for option in $(grep -oE -- '`--[a-z][a-z_-]*' <<<"$command_line" | tr -d '`' | sort -u); do
  grep -qxF -- "$option" <<<"$listed" || fail readme "the README documents $option, which kestrel --help does not list"
done
for option in $("$checker" --help | grep -oE -- '--[a-z][a-z_-]*' | sort -u); do
  grep -qF -- "$option" "$readme" || fail readme "the README does not mention kestrel-check's $option"
done

# kestrel's hand-written sections, and every key a report really has.
for section in "INPUT FORMATS" "EXIT STATUS" SIGNALS OUTPUT "PROGRESS TABLE" "WITNESS FORMAT"; do
  grep -q "^$section" "$work/kestrel.txt" || fail page "kestrel.1 has no $section section"
done
for form in "kestrel net witness 1" "relaxation <n>" "vars" "target"; do
  grep -qF -- "$form" "$work/kestrel.src" || fail page "kestrel.1 does not describe '$form'"
done
grep -q "^EXIT STATUS" "$work/kestrel-check.txt" || fail page "kestrel-check.1 has no EXIT STATUS section"

# Every column of a real progress table, in the page and in the README.
printf '1 2\n0 0 -> 0 1\n' >"$work/one_step.tts"
"$kestrel" --progress 1 --mode B --target '0|1' "$work/one_step.tts" 2>/dev/null | grep -m 1 '^BCDep' >"$work/header"
table=$(sed -n '/^PROGRESS TABLE/,/^WITNESS FORMAT/p' "$work/kestrel.txt")
for column in $(tr ',' '\n' <"$work/header" | tr -d '_'); do
  [[ $table == *"$column"* ]] || fail page "kestrel.1 does not explain the progress column $column"
  grep -qw -- "$column" "$examples/../README.md" || fail page "the README does not explain the progress column $column"
done
[ -s "$work/header" ] || fail page "no progress table header to check"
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
  sed -n '/^EXIT STATUS/,/^SIGNALS/p' "$work/kestrel.txt" | grep -qE "^ +$status\b" ||
    fail page "kestrel.1 does not describe exit status $status"
done
for status in 0 1 2 3; do
  sed -n '/^EXIT STATUS/,/^SEE ALSO/p' "$work/kestrel-check.txt" | grep -qE "^ +$status\b" ||
    fail page "kestrel-check.1 does not describe exit status $status"
done
finish
