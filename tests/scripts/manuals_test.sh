#!/usr/bin/env bash
# The manuals render without a warning and name themselves for whatis.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
failed=0
for page in "$root"/man/kd.1 "$root"/man/kdj.1 "$root"/man/r.1 "$root"/man/kd.def.5; do
  warnings=$(groff -ww -z -t -man "$page" 2>&1)
  if [[ -n $warnings ]]; then
    echo "groff warns on $page: $warnings" >&2; failed=1
  fi
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    echo "man warns on $page: $warnings" >&2; failed=1
  fi
  if ! lexgrog "$page" >/dev/null; then
    echo "lexgrog finds no NAME section in $page" >&2; failed=1
  fi
done
# Every record kind and every setting is in kd.def(5) by number and name.
def=$root/man/kd.def.5
for name in FrameColour CopyOption MarkColour PaletteValue Click ColourDisplay MarkByColour \
            RollingPageKeys SortOrder CompareOptions BatchHeader FrameChars; do
  grep -q "$name" "$def" || { echo "kd.def(5) lacks $name" >&2; failed=1; }
done
for macro in '\$C' '\$M' '\$T' '\$F' '\$@' '\$R' '\$?' '%NAME%'; do
  grep -q "$macro" "$def" || { echo "kd.def(5) lacks the macro $macro" >&2; failed=1; }
done
exit $failed
