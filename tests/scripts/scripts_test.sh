#!/usr/bin/env bash
# The build scripts against stand-ins for cmake, ctest, the dependency
# installer and the fuzz runner, which write down how they were called:
# run.sh and test.sh keep to their own build folders, the tests are asked
# for and must exist, warnings are errors, the quick mode skips the
# sanitizers and the fuzzers, and a failed ctest run fails the command
# after the other runs and the closing line.
set -uo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
check() {  # check DESCRIPTION COMMAND...
  if ! "${@:2}"; then echo "FAIL: $1"; fails=$((fails + 1)); fi
}

root=$work/checkout
mkdir -p "$root/scripts" "$root/fuzz" "$work/bin"
cp "$source_root/scripts/run.sh" "$source_root/scripts/test.sh" "$root/scripts/"
printf '#!/bin/sh\n' >"$root/scripts/deps.sh"
printf '#!/bin/sh\necho "fuzz $*" >>"$CALLS"\n' >"$root/fuzz/run.sh"
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >>"$CALLS"
# A configure step makes its build folder, with an r to start.
while [ $# -gt 0 ]; do
  if [ "$1" = -B ]; then mkdir -p "$2"; printf '#!/bin/sh\necho "r $*" >>"$CALLS"\n' >"$2/r"; chmod +x "$2/r"; fi
  shift
done
STUB
cat >"$work/bin/ctest" <<'STUB'
#!/bin/sh
echo "ctest $(pwd) $*" >>"$CALLS"
case "$(pwd)" in
  *"$CTEST_FAILS_IN") echo "50% tests passed, 2 tests failed out of 4"; exit 8 ;;
esac
echo "100% tests passed, 0 tests failed out of 3"
STUB
chmod +x "$root/scripts/"*.sh "$root/fuzz/run.sh" "$work/bin/"*
export PATH="$work/bin:$PATH" CALLS="$work/calls" CTEST_FAILS_IN=none
unset KD_QUICK

has() { grep -q -e "$1" "$CALLS"; }
hasnt() { ! has "$1"; }

# run.sh: build-run/ without the tests, and r from there.
: >"$CALLS"
bash "$root/scripts/run.sh" DIR >/dev/null 2>&1
check "run.sh configures build-run/ without tests" has "cmake -S $root -B $root/build-run .*-DKD_TESTS=OFF"
check "run.sh leaves build/ alone" hasnt "$root/build "
check "run.sh starts build-run/r" has "^r DIR$"

# test.sh: the plain, sanitizer and fuzz builds in folders of their own.
: >"$CALLS"
out=$(bash "$root/scripts/test.sh" 2>&1); rc=$?
check "test.sh passes" test "$rc" = 0
check "the plain build asks for the tests" has "cmake -S $root -B $root/build .*-DKD_TESTS=ON"
check "the sanitizer build asks for the tests" has "cmake -S $root -B $root/build-san .*-DKD_TESTS=ON.*-DKD_SANITIZE=ON"
check "the fuzz build" has "cmake -S $root -B $root/build-fuzz .*-DKD_FUZZ=ON"
check "warnings are errors in every build" test "$(grep -c 'cmake -S.*-DCMAKE_COMPILE_WARNING_AS_ERROR=ON' "$CALLS")" = 3
check "ctest fails without tests" test "$(grep -c 'ctest .*--no-tests=error' "$CALLS")" = 2
check "the plain ctest runs in build/" has "ctest $root/build "
check "the sanitizer ctest runs in build-san/" has "ctest $root/build-san "
check "the fuzzers run" has "fuzz $root/build-fuzz"
check "one closing line over both runs" test "$(tail -n 1 <<<"$out")" = "tests: 6 passed, 0 failed"

# The quick mode: the plain build and its tests, nothing else.
for quick in "--quick" "KD_QUICK=1"; do
  : >"$CALLS"
  if [[ $quick == --quick ]]; then out=$(bash "$root/scripts/test.sh" --quick 2>&1); rc=$?
  else out=$(KD_QUICK=1 bash "$root/scripts/test.sh" 2>&1); rc=$?; fi
  check "$quick passes" test "$rc" = 0
  check "$quick runs the plain tests" has "ctest $root/build "
  check "$quick skips the sanitizers" hasnt "build-san"
  check "$quick skips the fuzzers" hasnt "build-fuzz"
  check "$quick closing line" test "$(tail -n 1 <<<"$out")" = "tests: 3 passed, 0 failed"
done

# A failed ctest run fails the command; the other run and the closing line still come.
: >"$CALLS"
out=$(CTEST_FAILS_IN=/build bash "$root/scripts/test.sh" 2>&1); rc=$?
check "a failed plain run fails test.sh" test "$rc" != 0
check "the sanitizer run still runs" has "ctest $root/build-san "
check "the closing line counts the failures" test "$(tail -n 1 <<<"$out")" = "tests: 5 passed, 2 failed"
: >"$CALLS"
out=$(CTEST_FAILS_IN=/build-san bash "$root/scripts/test.sh" 2>&1); rc=$?
check "a failed sanitizer run fails test.sh" test "$rc" != 0

echo "scripts: $fails failed"
[[ $fails == 0 ]]
