#!/usr/bin/env bash
# The folders of src/ include only what they may: every project header that
# a file of FOLDER includes ("dir/name.h") lies in one of the ALLOWED
# folders. Fails naming each file and include that breaks the rule.
#
#   include_rules.sh SRC_DIR FOLDER ALLOWED...
set -u
src=$1
folder=$2
shift 2
allowed=" $* "
status=0
for file in "$src/$folder"/*; do
  while IFS= read -r header; do
    if [[ "$allowed" != *" ${header%%/*} "* ]]; then
      echo "FAIL ${file#"$src"/}: includes \"$header\" (allowed: $*)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
[ $status -eq 0 ] && echo "PASS $folder includes only: $*"
exit $status
