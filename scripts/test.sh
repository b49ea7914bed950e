#!/usr/bin/env bash
# The one test command: installs what is missing, then builds and runs every
# test in the plain build, under AddressSanitizer + UndefinedBehaviorSanitizer,
# under ThreadSanitizer, and runs each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh

jobs=$(nproc)
fuzz_seconds=${ZU_FUZZ_SECONDS:-30}

for preset in default asan tsan; do
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

echo "=== fuzz targets (${fuzz_seconds}s each)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzzers
scripts/run-fuzzers.sh build/fuzz "$fuzz_seconds"

echo "=== all test stages passed"
