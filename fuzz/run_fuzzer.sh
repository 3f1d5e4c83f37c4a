#!/usr/bin/env bash
# run_fuzzer.sh <fuzzer> <seed corpus> <work folder> <seconds>
# Runs a libFuzzer target for a bounded time on a working copy of its seed corpus; new inputs
# stay in the work folder (the committed seeds are never changed). Fails on any crash or leak.
set -eu
fuzzer=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work"
[ -d "$seeds" ] && cp -n "$seeds"/* "$work"/ 2>/dev/null || true
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/../" "$work"
