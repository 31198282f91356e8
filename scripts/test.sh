#!/usr/bin/env bash
# Builds everything and runs every test: the plain build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run
# of the fuzzers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$root/build" && ctest -j"$jobs" --timeout 600) | tee -a "$log"

cmake -S "$root" -B "$root/build-san" -DCMAKE_BUILD_TYPE=Debug -DKD_SANITIZE=ON >/dev/null
cmake --build "$root/build-san" -j"$jobs"
(cd "$root/build-san" && ASAN_OPTIONS=detect_leaks=0 ctest -j"$jobs" --timeout 900) | tee -a "$log"

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DKD_FUZZ=ON -DKD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs" --target fuzzers
"$root/fuzz/run.sh" "$root/build-fuzz" "${KD_FUZZ_SECONDS:-60}"

# One closing line over both runs.
awk '/tests passed, [0-9]+ tests failed out of/ {
       total += $NF; failed += $4 }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$log"
