#!/usr/bin/env bash
# Builds everything and runs every test: the plain build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run
# of the fuzzers. Warnings are errors in all three builds.
#
# Usage: scripts/test.sh [--quick]   (or KD_QUICK=1)
#   --quick: the plain build and its tests only, no sanitizers, no fuzzing.
#   KD_JOBS=N: N parallel jobs instead of one a core.
# Each build has its own folder (build/, build-san/, build-fuzz/), apart
# from the build-run/ of scripts/run.sh, so no build reuses a cache that
# was configured without the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=${KD_QUICK:-0}
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
  esac
done
"$root/scripts/deps.sh" test
jobs=${KD_JOBS:-$(nproc)}  # parallel jobs of the builds and ctest
export CTEST_OUTPUT_ON_FAILURE=1
strict=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0

# One ctest run; a failed run is remembered and the next ones still run.
run_ctest() {
  local dir=$1 timeout=$2
  shift 2
  if ! (cd "$dir" && env "$@" ctest -j"$jobs" --timeout "$timeout" --no-tests=error) | tee -a "$log"; then
    failed=1
  fi
}

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_TESTS=ON \
  -DKD_SANITIZE=OFF "${strict[@]}" >/dev/null
cmake --build "$root/build" -j"$jobs"
run_ctest "$root/build" 600

if [[ $quick != 1 ]]; then
  cmake -S "$root" -B "$root/build-san" -DCMAKE_BUILD_TYPE=Debug -DKD_TESTS=ON -DKD_SANITIZE=ON \
    "${strict[@]}" >/dev/null
  cmake --build "$root/build-san" -j"$jobs"
  run_ctest "$root/build-san" 900 ASAN_OPTIONS=detect_leaks=0

  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DKD_FUZZ=ON -DKD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${strict[@]}" >/dev/null
  cmake --build "$root/build-fuzz" -j"$jobs" --target fuzzers
  "$root/fuzz/run.sh" "$root/build-fuzz" "${KD_FUZZ_SECONDS:-60}" || failed=1
fi

# One closing line over the runs.
awk '/tests passed, [0-9]+ tests failed out of/ {
       total += $NF; failed += $4 }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$log"
exit "$failed"
