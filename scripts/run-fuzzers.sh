#!/usr/bin/env bash
# Runs every libFuzzer program in BUILD/bin for SECONDS each, from its seed
# corpus in fuzz/corpus/<name>/. Fails on a crash, a sanitizer report or a hang.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-30}
root="$(cd "$(dirname "$0")/.." && pwd)"

shopt -s nullglob
status=0
for src in "$root"/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  exe="$build/bin/$name"
  [[ -x "$exe" ]] || { echo "fuzz: $name was not built"; status=1; continue; }
  work=$(mktemp -d)
  seeds=()
  [[ -d "$root/fuzz/corpus/$name" ]] && seeds=("$root/fuzz/corpus/$name")
  echo "fuzz: $name"
  if ! (cd "$work" && ZU_RT_ROOT="$work" "$exe" -max_total_time="$seconds" -timeout=10 \
          -rss_limit_mb=2048 -print_final_stats=0 "$work" "${seeds[@]}" >"$work/log" 2>&1); then
    tail -n 60 "$work/log"
    echo "fuzz: $name FAILED"
    status=1
  fi
  rm -rf "$work"
done
exit $status
