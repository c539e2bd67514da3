#!/usr/bin/env bash
# Runs every mode with the progress table on (a reporter thread that reads
# the engines' counters while they run) and checks that the table is printed
# and the verdict is unchanged. Under ThreadSanitizer this is the test that
# the counters are shared safely.
#
#   progress.sh KESTREL
set -u
kestrel=$1
here=$(dirname "$0")
. "$here/check.sh"
relax_args=(--relax off) # these runs are about the engines

"$here/token_ring.sh" 9 5 4 >"$work/ring.tts"
target=$(sed -n 's/^# expect: SAFE --target //p' "$work/ring.tts")
header=BCDep,BCWid,BDept,BWidt,BItrs__,BPrun__,BCycF,BCycB,BNode__,osz____,dsz____,wdsz___,WNode__,GNode__,LMin___,GMin___,FDept,FWidt,FItrs__,FAccs__,FNode__,FWNod__,MemMB__,

for mode in C F B FB FC; do
  name=ring.$mode
  run "$name" "$work/ring.tts" --target "$target" --mode $mode --progress 2
  expect_status "$name" 0
  expect_count "$name" out "VERIFICATION SUCCESSFUL" 1
  [ "$(grep -cxF "$header" "$work/$name.out")" -ge 1 ] || fail "$name" "no progress table header"
  rows=$(grep -cE '^ *[0-9]+,( *[0-9]+,){22}$' "$work/$name.out")
  [ "$rows" -ge 1 ] || fail "$name" "no progress table rows"
  [ -s "$work/$name.err" ] && fail "$name" "unexpected standard error: $(head -n 3 "$work/$name.err")"
done
[ "$failures" = 0 ] || for mode in C F B FB FC; do show ring.$mode; done
finish
