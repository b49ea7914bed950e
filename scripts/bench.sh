#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark command: builds the plain preset and prints one table of
# every measured operation beside its floor from the same run, with the
# goal and whether it is met. Arguments go to bench/report.py
# (--repetitions N, --min-time SECONDS).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec python3 bench/report.py --build build/default "$@"
