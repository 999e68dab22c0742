#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer + UndefinedBehavior-
# Sanitizer), in parallel, and runs every test of both builds through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWREN_SANITIZE=ON >/dev/null
cmake --build build -j"$jobs" &
plain=$!
cmake --build build-asan -j"$jobs"
wait "$plain"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ctest --test-dir build -j"$jobs" --output-on-failure || status=1
ctest --test-dir build-asan -j"$jobs" --output-on-failure || status=1
# The fuzz targets (clang): seed corpora and saved regression inputs replayed,
# then every target fuzzed for a few seconds, all at once.
FUZZ_SECONDS=${FUZZ_SECONDS:-3} bash scripts/fuzz.sh || status=1
exit $status
