#!/usr/bin/env bash
# Builds kd, kdj and r, then starts the filer through the companion.
# Arguments go to r: `scripts/run.sh` or `scripts/run.sh build-run/kdj DIR`.
# Its build folder is build-run/, without the tests; scripts/test.sh builds
# in folders of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$root/build-run" -DCMAKE_BUILD_TYPE=Release -DKD_TESTS=OFF &&
       cmake --build "$root/build-run" -j"$(nproc)" --target kd kdj r; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
exec "$root/build-run/r" "$@"
