#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every libFuzzer program in BUILD/bin for SECONDS each, from its seed
# corpus in fuzz/corpus/<name>/, JOBS of them at once (default: one per
# processor). Fails on a crash, a sanitizer report, a leak or a hang, and
# prints how many inputs each target ran.
#
#   scripts/run-fuzzers.sh build/fuzz 30        # what the test command does
#   scripts/run-fuzzers.sh build/fuzz 3600 2    # a long run: an hour each, two at once
#
# A finding leaves its input in the target's work directory, named in the
# output (crash-*, leak-*, timeout-*); run the program on that file alone to
# see it again.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-30}
jobs=${3:-$(nproc)}
root="$(cd "$(dirname "$0")/.." && pwd)"
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# One target: its verdict and its count of inputs in $results/<name>.
run_one() {
  local name=$1 exe="$build/bin/$1" work
  work=$(mktemp -d)
  local seeds=()
  [[ -d "$root/fuzz/corpus/$name" ]] && seeds=("$root/fuzz/corpus/$name")
  if (cd "$work" && ZU_RT_ROOT="$work" "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work" "${seeds[@]}" >"$work/log" 2>&1); then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
    echo "fuzz: $name ${runs:-?} inputs in ${seconds}s" >"$results/$name"
    rm -rf "$work"
  else
    { tail -n 60 "$work/log"; echo "fuzz: $name FAILED (inputs and log kept in $work)"; } >"$results/$name"
    touch "$results/$name.failed"
  fi
}

shopt -s nullglob
names=()
status=0
for src in "$root"/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  if [[ -x "$build/bin/$name" ]]; then
    names+=("$name")
  else
    echo "fuzz: $name was not built"
    status=1
  fi
done

running=0
for name in "${names[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

for name in "${names[@]}"; do
  cat "$results/$name"
  [[ -e "$results/$name.failed" ]] && status=1
done
exit $status
