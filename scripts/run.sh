#!/usr/bin/env bash
# Builds kd, kdj and r, then starts the filer through the companion.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DKD_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target kd kdj r >/dev/null
exec "$root/build/r" "$@"
