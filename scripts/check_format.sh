#!/usr/bin/env bash
# Fails when a C++ source of the checkout differs from what .clang-format
# makes of it, and names the files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "format: $format is not installed (scripts/deps.sh test installs it)" >&2
  exit 1
fi
if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cc' '*.h')
else
  mapfile -t files < <(find src tests bench fuzz -name '*.cc' -o -name '*.h')
fi
status=0
for f in "${files[@]}"; do
  [[ -f $f ]] || continue
  if ! "$format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "format: $f differs from .clang-format (run: $format -i $f)" >&2
    status=1
  fi
done
exit $status
