#!/usr/bin/env bash
# The checker of net certificates never links the translation of a net into
# a thread transition system: no symbol that the translation's library
# defines is defined or referenced by the FILES (the checker's library, the
# .spec reader it links, its test binary). The translation's own library
# must define some symbols, so that an empty list cannot pass by accident.
#
#   links_without.sh TRANSLATION_LIBRARY FILE...
set -u
translation=$1
shift
defined=$(nm --defined-only --extern-only "$translation" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TDBR]/ { print $3 }' | sort -u)
if [ -z "$defined" ]; then
  echo "FAIL: $translation defines no symbols"
  exit 1
fi
echo "$(echo "$defined" | wc -l) symbols defined by $(basename "$translation")"
status=0
for file in "$@"; do
  used=$(nm "$file" 2>/dev/null | awk '{ print $NF }' | sort -u)
  found=$(comm -12 <(echo "$defined") <(echo "$used"))
  if [ -n "$found" ]; then
    echo "FAIL $(basename "$file") names symbols of the translation:"
    echo "$found" | c++filt | sed 's/^/  /'
    status=1
  else
    echo "PASS $(basename "$file")"
  fi
done
exit $status
