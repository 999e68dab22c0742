#!/usr/bin/env bash
# Builds the suite and runs TALLOW on the bundled sample board: the board's
# whole configuration as control text on standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tallow >/dev/null
cd examples/board
WREN_DRIVE_C="$PWD" ../../build/bin/tallow BBS
