#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main job on the sample installation tree: builds the lister and the
# libraries it loads (nothing else), then lists the installed and the
# supported devices of the sample driver from examples/root.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zuvarnok

export ZU_RT_ROOT="$PWD/examples/root"
lister=build/default/bin/zuvarnok
driver=${1:-exampleDmm}
echo "== Installed devices of $driver (zuvarnok installed $driver)"
"$lister" installed "$driver"
echo
echo "== Devices $driver supports (zuvarnok supported $driver)"
"$lister" supported "$driver"
