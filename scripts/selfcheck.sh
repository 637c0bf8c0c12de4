#!/usr/bin/env bash
# Builds scenery-bake and runs its self-check; arguments go to the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSCENERY_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target scenery-bake >/dev/null
exec build/release/src/bin/scenery-bake/scenery-bake "$@"
