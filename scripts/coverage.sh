#!/usr/bin/env bash
# Clang source-based coverage of the whole test run: builds build-cov with
# -fprofile-instr-generate -fcoverage-mapping, runs every test through CTest
# (the programs the tests start write their profiles too), merges the
# profiles and prints line and branch figures per file outside tests/,
# fuzz/, bench/ and examples/, then the same for CBT alone.
#
#   scripts/coverage.sh                 # report on standard output
#   COVERAGE_HTML=1 scripts/coverage.sh # and build-cov/html/index.html
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${COVERAGE_BUILD:-build-cov}
jobs=${JOBS:-$(nproc)}
flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j"$jobs"

rm -rf "$build/profiles"
mkdir -p "$build/profiles"
# %4m: the runs of one binary merge into at most four files as they end.
LLVM_PROFILE_FILE="$root/$build/profiles/%4m.profraw" \
  ctest --test-dir "$build" -j"$jobs" --output-on-failure >"$build/ctest.log" 2>&1 ||
  { tail -n 30 "$build/ctest.log"; exit 1; }
llvm-profdata-14 merge -sparse "$build"/profiles/*.profraw -o "$build/coverage.profdata"

# llvm-cov takes the first binary plainly, every further one after -object.
objects=()
for f in "$build"/bin/* "$build"/tests/*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  [ ${#objects[@]} -eq 0 ] && objects+=("$f") || objects+=(-object "$f")
done
ignore='(^|/)(tests|fuzz|bench|examples|build[^/]*)/|^/usr/'
report() {
  llvm-cov-14 report -instr-profile "$build/coverage.profdata" -ignore-filename-regex="$ignore" \
    "${objects[@]}" "$@"
}
report
echo
echo "CBT:"
report "$root"/CBT/*.cpp | tail -n 1
if [ "${COVERAGE_HTML:-0}" = 1 ]; then
  llvm-cov-14 show -format=html -output-dir="$build/html" -instr-profile "$build/coverage.profdata" \
    -ignore-filename-regex="$ignore" -show-branches=count "${objects[@]}"
fi
