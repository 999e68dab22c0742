#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer + UndefinedBehavior-
# Sanitizer), in parallel, and runs every test of both builds through CTest.
# Installs the tools the tests need first when they are missing
# (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_test_tools
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DWREN_WERROR=ON >/dev/null
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWREN_SANITIZE=ON -DBUILD_TESTING=ON -DWREN_WERROR=ON >/dev/null
cmake --build build -j"$jobs" &
plain=$!
cmake --build build-asan -j"$jobs"
wait "$plain"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
passed=0
failed=0
# Runs one build's tests and adds its counts to the totals.
run_ctest() {
  local log="$1/ctest.log"
  ctest --test-dir "$1" -j"$jobs" --output-on-failure 2>&1 | tee "$log" || status=1
  local line
  line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    status=1
    failed=$((failed + 1))
    return
  fi
  local bad total
  bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}
run_ctest build
run_ctest build-asan
bash scripts/clang-tests.sh --build-only && run_ctest build-clang || { failed=$((failed + 1)); status=1; }  # clang too
# The fuzz targets (clang): seed corpora and saved regression inputs replayed,
# then every target fuzzed for a few seconds, all at once. Counted as one test.
if FUZZ_SECONDS=${FUZZ_SECONDS:-3} bash scripts/fuzz.sh; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  status=1
fi
echo "tests: $passed passed, $failed failed"
exit $status
