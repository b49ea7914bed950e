#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The one test command: installs what is missing, then builds and runs every
# test in the plain build, under AddressSanitizer + UndefinedBehaviorSanitizer,
# under ThreadSanitizer, builds the plain build's code under clang (warnings
# are errors in every build), runs each fuzz target for a bounded time, then
# builds, installs, uses and purges the Debian packages.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh

jobs=$(nproc)
# Each stage's heading says when it began, so a slow machine's log shows
# where its time went.
stage() { echo "=== $* ($(date -u +%H:%M:%S))"; }
# Seconds each fuzz target runs, $jobs of them at once.
fuzz_seconds=${ZU_FUZZ_SECONDS:-20}

for preset in default asan tsan; do
  stage "$preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  stage "$preset tests"
  ctest --preset "$preset" -j "$jobs"
  # The reliability suite's figures of this run (README, RELIABILITY).
  grep -ah '^reliability figure:' "build/$preset/Testing/Temporary/LastTest.log" | sed "s/^/$preset: /" || true
done

# The same code under clang, built only: its warnings are errors too.
stage "clang build"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs"

stage "fuzz targets (${fuzz_seconds}s each)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
scripts/run-fuzzers.sh build/fuzz "$fuzz_seconds" "$jobs"

# After every other stage: the Debian packages built from a clean copy of
# the tree, installed, used and purged on this machine (skips, saying why,
# where it cannot run: not root, not Debian, no apt).
stage "Debian packages"
tests/package/package_test.sh "$PWD"

stage "all test stages passed"
