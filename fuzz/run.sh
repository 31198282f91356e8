#!/usr/bin/env bash
# Runs every fuzzer built in BUILD for SECONDS each; a crash fails.
set -euo pipefail
build=$1; seconds=${2:-60}
found=0
for f in "$build"/fuzz/*_fuzz; do
  [[ -x "$f" ]] || continue
  found=1
  corpus=$(mktemp -d)
  # Seeds, when a fuzzer has some: fuzz/seeds/<fuzzer name>/.
  seeds="$(dirname "$0")/seeds/$(basename "$f")"
  [[ -d "$seeds" ]] && cp "$seeds"/* "$corpus"/
  echo "fuzzing $(basename "$f") for ${seconds}s"
  # A crash's input goes beside the build, never into the checkout.
  mkdir -p "$build/fuzz-crashes"
  "$f" -artifact_prefix="$build/fuzz-crashes/" -max_total_time="$seconds" -max_len=1100000 -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
[[ $found == 1 ]] || echo "no fuzzers built"
