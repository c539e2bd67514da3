#!/usr/bin/env bash
# Runs kestrel as the Model Checking Contest runs a tool: in the instance's
# folder (model.pnml and the question files), with the examination, the
# wall-clock time and the memory it may use in the environment. kestrel
# prints one "FORMULA <id> <answer> TECHNIQUES ..." line per question it
# answers, each as soon as it is known, and nothing for a question it
# cannot answer; an examination it does not take part in gets
# "DO_NOT_COMPETE".
#
#   BK_EXAMINATION       e.g. ReachabilityCardinality, UpperBounds, OneSafe
#   BK_TIME_CONFINEMENT  wall-clock seconds for the whole file (default 3600)
#   BK_MEM_CONFINEMENT   memory in MiB (default 16384)
#   BK_BIN_PATH          the folder that holds kestrel (default: kestrel on PATH)
#   KESTREL_OPTIONS      further options for kestrel, e.g. "--witness FILE"
set -u
if [ -z "${BK_EXAMINATION:-}" ]; then
  echo "BenchKit_head.sh: BK_EXAMINATION is not set" >&2
  exit 1
fi
if [ -n "${BK_BIN_PATH:-}" ]; then
  kestrel=${BK_BIN_PATH%/}/kestrel
else
  kestrel=$(command -v kestrel) || {
    echo "BenchKit_head.sh: no kestrel on PATH (set BK_BIN_PATH to its folder)" >&2
    exit 1
  }
fi
# shellcheck disable=SC2086 # KESTREL_OPTIONS is split into words on purpose
exec "$kestrel" --mcc "$BK_EXAMINATION" --wall-limit "${BK_TIME_CONFINEMENT:-3600}" \
  --mem-limit "${BK_MEM_CONFINEMENT:-16384}" ${KESTREL_OPTIONS:-} .
