#!/usr/bin/env bash
# Builds the programs and runs TALLOW on the bundled sample board: the board's
# whole configuration as control text on standard output. Installs cmake and
# the compiler first when they are missing; the tests are not built.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_build_tools
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
cd examples/board
WREN_DRIVE_C="$PWD" ../../build/bin/tallow BBS
