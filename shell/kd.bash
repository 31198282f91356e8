# kd for bash: starts the filer through r and, when it quits, changes to
# the directory it ended in. Install: source this file from ~/.bashrc.
# r is $KD_R, else the build beside this file, else r on PATH.
__kd_r_default=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." 2>/dev/null && pwd)/build/r

kd() {
  local r=${KD_R:-$__kd_r_default} tmp dir rc
  [ -x "$r" ] || r=r
  tmp=$(mktemp "${TMPDIR:-/tmp}/kd-cd.XXXXXX") || return 1
  command "$r" --cd-file "$tmp" "$@"
  rc=$?
  dir=$(cat -- "$tmp" 2>/dev/null)
  rm -f -- "$tmp"
  if [ -n "$dir" ] && [ -d "$dir" ] && [ "$dir" != "$PWD" ]; then
    cd -- "$dir" || return
  fi
  return $rc
}
