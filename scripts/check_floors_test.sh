#!/usr/bin/env bash
# The floor check passes on a tree whose includes point down and fails on
# one that an upward include was planted in.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_floors.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{base,model,commands,app,machine/dos}
: >"$tree/src/base/pstr.h"
echo '#include "base/pstr.h"' >"$tree/src/model/filer.h"
echo '#include "model/filer.h"' >"$tree/src/commands/copy.cc"
echo '#include "commands/copy.h"' >"$tree/src/app/dispatch.cc"
echo '#include "base/pstr.h"' >"$tree/src/machine/dos/dos.cc"
bash "$check" "$tree" || { echo "a tree of downward includes was refused"; exit 1; }

plant() {  # plant FILE INCLUDE: the check must refuse it
  local saved
  saved=$(cat "$tree/$1")
  echo "#include \"$2\"" >>"$tree/$1"
  if bash "$check" "$tree" 2>/dev/null; then echo "not refused: $1 including $2"; exit 1; fi
  printf '%s\n' "$saved" >"$tree/$1"
}
plant src/model/filer.h commands/copy.h       # up two floors
plant src/commands/copy.cc app/dispatch.h     # up one floor
plant src/base/pstr.h model/filer.h           # base includes nothing of the filer
plant src/machine/dos/dos.cc model/filer.h    # the machine knows nothing of the filer
echo "floor check: passes a sound tree, refuses planted upward includes"
