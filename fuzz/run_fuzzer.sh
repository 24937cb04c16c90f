#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a scratch copy of its seed
# corpus, so that what the run learns never lands in the checked-in one.
# On a finding prints every failing input in hex and fails.
#   run_fuzzer.sh EXECUTABLE SEED_DIR WORK_DIR SECONDS [libFuzzer options...]
set -u
exe=$1 seeds=$2 work=$3 seconds=$4
shift 4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
if [ -d "$seeds" ]; then
  cp -R "$seeds"/. "$work/corpus/"
fi
# Standard error is closed for the code under test (the bench reports every
# refusal there); libFuzzer and the sanitizers keep their own copy of it.
"$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -close_fd_mask=2 -artifact_prefix="$work/findings/" "$@" "$work/corpus"
rc=$?
found=0
for f in "$work"/findings/*; do
  [ -f "$f" ] || continue
  found=1
  echo "== failing input $f ($(stat -c %s "$f") bytes), in hex:"
  od -An -tx1 -v "$f"
done
if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "== $(basename "$exe"): FAILED (exit $rc)"
  exit 1
fi
exit 0
