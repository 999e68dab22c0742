#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz, replays
# the seed corpora and every saved regression input through CTest, then runs
# every target for FUZZ_SECONDS (default 60) on a copy of its corpus, all
# targets at once. Fails on any crash, hang (-timeout=5), leak, sanitizer
# report or RSS over 2048 MB; prints the executions of each target.
#
#   FUZZ_SECONDS=600 scripts/fuzz.sh          # longer runs
#   FUZZ_WORKERS=3 scripts/fuzz.sh            # processes per target
#   FUZZ_TARGETS="prm menu" scripts/fuzz.sh   # some targets only
# Inputs that fail land in build-fuzz/artifacts/<target>/; add them to
# fuzz/regressions/<target>/ once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
wants_build_tools
wants_fuzz_tools
install_missing
root=$PWD
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
workers=${FUZZ_WORKERS:-1}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWREN_FUZZ=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -j"$jobs" -R '^fuzz_' --no-tests=error --output-on-failure

targets=${FUZZ_TARGETS:-$(cd "$build/fuzz" && ls fuzz_* | grep -v '^fuzz_make_corpus$' | sed 's/^fuzz_//')}
work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$work" "$build/artifacts"
pids=()
for t in $targets; do
  mkdir -p "$work/$t/corpus" "$build/artifacts/$t"
  [ -d "fuzz/corpus/$t" ] && cp -r "fuzz/corpus/$t/." "$work/$t/corpus/"
  # The readers print what they read; a whole program run sends its output
  # away itself and reports a failed run on standard error.
  quiet=3
  case $t in *_run) quiet=0 ;; esac
  for w in $(seq 1 "$workers"); do
    "$build/fuzz/fuzz_$t" "$work/$t/corpus" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -detect_leaks=1 -print_final_stats=1 -close_fd_mask=$quiet -reload=1 \
      -artifact_prefix="$root/$build/artifacts/$t/" >"$work/$t/log.$w" 2>&1 &
    pids+=("$!:$t:$w")
  done
done

failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  rest=${entry#*:}
  if ! wait "$pid"; then
    echo "FAIL fuzz_${rest%%:*} (worker ${rest#*:}): see $work/${rest%%:*}/log.${rest#*:}" >&2
    failed=1
  fi
done

total=0
for t in $targets; do
  execs=0
  for log in "$work/$t"/log.*; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    execs=$((execs + ${n:-0}))
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
      grep -E -m3 -A12 'ERROR:|runtime error:' "$log" >&2 || true
      failed=1
    fi
  done
  total=$((total + execs))
  printf '%-14s %12d executions in %ss\n' "$t" "$execs" "$seconds"
done
printf '%-14s %12d executions\n' total "$total"
exit "$failed"
