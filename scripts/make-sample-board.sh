#!/usr/bin/env bash
# Rebuilds examples/board/ from its generator (examples/gen/).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target make_board >/dev/null
rm -rf examples/board
mkdir -p examples/board
build/bin/make_board examples/board
