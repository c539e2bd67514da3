#!/usr/bin/env bash
# Runs one command-line case and compares it with its expected results.
#
#   run_case.sh KESTREL CLI_DIR NAME
#
# cases/NAME.args holds the arguments, one per line (an empty file: none).
# The program runs as "kestrel" (its argv[0]) inside a scratch copy of
# fixtures/, so paths in the arguments and in the output are the fixture
# names. Standard output must equal cases/NAME.out, standard error
# cases/NAME.err (empty when that file is missing) and the exit status
# cases/NAME.status (0 when missing). Only what varies between runs is
# masked: the build date of the version banner, the measured run times and
# the peak memory that --stats prints (a figure other than 0).
# With UPDATE=1 the expected files are rewritten from the
# run instead: review the diff before keeping it.
set -u
bin=$1
dir=$2
name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run" && cp -R "$dir/fixtures/." "$work/run/"

args=()
while IFS= read -r line || [ -n "$line" ]; do
  args+=("$line")
done <"$dir/cases/$name.args"

# A sanitizer build reserves terabytes of address space for its shadow
# memory, so no virtual-memory limit leaves it room to start.
if grep -qaE '__(asan|tsan)_init' "$bin"; then
  for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    case ${args[i]} in -m | --mem-limit)
      [ "${args[i + 1]}" = 0 ] || { echo "skipped: memory limit under a sanitizer"; exit 77; } ;;
    esac
  done
fi

(cd "$work/run" && exec -a kestrel "$bin" "${args[@]}") >"$work/out.raw" 2>"$work/err" </dev/null
status=$?
sed -E -e 's/^Build Date:  .*/Build Date:  <masked>/' \
  -e 's/^(total time \((fw|bw|conc)\): ).*/\1<masked>/' \
  -e 's/^(time to find projections +: ).*/\1<masked>/' \
  -e 's/^(other search stopped after \(s\) : ).*/\1<masked>/' \
  -e 's/^(max\. virt\. memory usage \(mb\): )[1-9][0-9]*$/\1<masked>/' "$work/out.raw" >"$work/out"

expected() { # expected file content, or the default when it is missing
  if [ -f "$dir/cases/$name.$1" ]; then cat "$dir/cases/$name.$1"; else printf '%s' "$2"; fi
}

if [ "${UPDATE:-0}" = 1 ]; then
  cp "$work/out" "$dir/cases/$name.out"
  if [ -s "$work/err" ]; then cp "$work/err" "$dir/cases/$name.err"; else rm -f "$dir/cases/$name.err"; fi
  echo "$status" >"$dir/cases/$name.status"
  exit 0
fi

fail=0
if ! diff -u <(expected out '') "$work/out"; then
  echo "standard output differs (expected: -, actual: +)"
  fail=1
fi
if ! diff -u <(expected err '') "$work/err"; then
  echo "standard error differs (expected: -, actual: +)"
  fail=1
fi
want=$(expected status 0)
if [ "$status" != "$want" ]; then
  echo "exit status $status, expected $want"
  fail=1
fi
exit $fail
