#!/usr/bin/env bash
# Every case of a parameterized suite has a name a reader can tell apart
# (a name generator), not its index: "Suite/Test.Name/3" says nothing of
# what failed. Lists the cases of each test binary given and names the
# suites that number theirs.
set -euo pipefail
bad=0
for binary in "$@"; do
  [[ -x $binary ]] || continue
  suite="" told=""
  while IFS= read -r line; do
    if [[ $line != " "* ]]; then
      suite=${line%%.*}
    elif [[ $line =~ ^\ \ [^\ ]+/[0-9]+(\ |$) && $suite != "$told" ]]; then
      echo "test names: $(basename "$binary"): $suite numbers its cases; give it a name generator"
      told=$suite bad=1
    fi
  done < <("$binary" --gtest_list_tests)
done
exit $bad
