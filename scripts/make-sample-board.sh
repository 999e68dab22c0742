#!/usr/bin/env bash
# Rebuilds examples/board/ from its generator (examples/gen/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_build_tools
# A new build directory leaves the tests out (no GoogleTest needed); an
# existing one keeps its setting.
testing=()
[ -f build/CMakeCache.txt ] || testing=(-DBUILD_TESTING=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target make_board >/dev/null
rm -rf examples/board
mkdir -p examples/board
build/bin/make_board examples/board
