#!/usr/bin/env bash
# The main job on the sample installation tree: builds the library and the
# lister, then lists the installed and the supported devices of the sample
# driver from examples/root.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

export ZU_RT_ROOT="$PWD/examples/root"
lister=build/default/bin/zuvarnok
driver=${1:-exampleDmm}
"$lister" installed "$driver"
"$lister" supported "$driver"
