#!/usr/bin/env bash
# Builds the programs and every test once more with clang in build-clang and
# runs them through CTest, so that the tests keep compiling with both
# compilers (g++ builds build and build-asan). With --build-only it stops
# after the build (scripts/test.sh then runs and counts the tests itself).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CLANG_BUILD:-build-clang}
jobs=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWREN_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
[ "${1:-}" = --build-only ] && exit 0
ctest --test-dir "$build" -j"$jobs" --output-on-failure
