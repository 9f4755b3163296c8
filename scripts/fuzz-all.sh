#!/usr/bin/env bash
# Runs every libFuzzer target of build/fuzz for the given seconds from its committed seeds, several at once
# (each fuzzer is one process on one core). What a run discovers goes to build/fuzz/corpus/<target>, never
# into the committed seeds. Each target's output is kept in build/fuzz/logs/<target>.log and printed when it
# fails; the run fails if any target does.
set -euo pipefail
seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
cd "$(dirname "$0")/.."
mkdir -p build/fuzz/logs

run_one() {
  local t=$1 seconds=$2
  local name folder seeds work log
  name=$(basename "$t"); folder=$(basename "$(dirname "$t")")
  seeds=fuzz/$folder/corpus/$name; work=build/fuzz/corpus/$name; log=build/fuzz/logs/$name.log
  mkdir -p "$work"
  if [ ! -d "$seeds" ]; then echo "$name has no seed corpus in $seeds"; return 1; fi
  if "$t" -max_total_time="$seconds" -print_final_stats=1 "$work" "$seeds" >"$log" 2>&1; then
    echo "== $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in $seconds s"
  else
    echo "== $name FAILED"; tail -n 60 "$log"; return 1
  fi
}
export -f run_one

find build/fuzz/fuzz -type f -name '*_fuzz' -perm -u+x | sort |
  xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$seconds"
