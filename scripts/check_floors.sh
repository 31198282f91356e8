#!/usr/bin/env bash
# Fails when a source file includes a folder above its own floor.
#
# The filer's folders, bottom first: base, messages, model, then console
# and config, then dir, then commands, then app. A folder includes its own
# files and those of the floors below it. The machine stands beside the
# filer and includes only itself and base; so does r, the companion, with
# the machine. The programs' entry points (programs/) stand on top of the
# filer and r, and may include either. Tests may also use the scenario and
# pty harnesses and the headless machine.
# Usage: scripts/check_floors.sh [ROOT]   (ROOT: the checkout, by default)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

declare -A floor=([base]=0 [messages]=1 [model]=2 [console]=3 [config]=3 [dir]=4 [commands]=5 [app]=6)

allowed() {  # allowed FROM_FOLDER TARGET_FOLDER IS_TEST
  local from=$1 to=$2 test=$3
  [[ $from == "$to" ]] && return 0
  if [[ $test == 1 && ( $to == scenario || $to == harness ) ]]; then return 0; fi
  case $from in
    machine) [[ $to == base ]] ;;
    r) [[ $to == base || $to == machine ]] ;;
    programs) [[ $to == app || $to == r || $to == machine || $to == base ]] ;;
    *)
      if [[ $to == machine ]]; then (( ${floor[$from]} >= ${floor[model]} )); return; fi
      [[ -n ${floor[$to]+x} ]] && (( ${floor[$to]} < ${floor[$from]} ))
      ;;
  esac
}

status=0
while IFS= read -r file; do
  rel=${file#"$root"/src/}
  from=${rel%%/*}
  [[ -n ${floor[$from]+x} || $from == machine || $from == r || $from == programs ]] || continue
  test=0
  [[ $rel =~ _test\.cc$|_fixture\.h$|_fuzz\.cc$ ]] && test=1
  while IFS= read -r target; do
    to=${target%%/*}
    [[ $target == */* ]] || continue
    if [[ $test == 1 && $target == machine/headless/* ]]; then continue; fi
    if ! allowed "$from" "$to" "$test"; then
      echo "floors: src/$rel includes \"$target\", which is not below $from" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cc' \) | sort)
exit $status
