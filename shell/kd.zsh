# kd for zsh: starts the filer through r and, when it quits, changes to
# the directory it ended in. Install: source this file from ~/.zshrc.
# r is $KD_R, else the build-run/r that scripts/run.sh makes when this file
# is in its checkout (shell/), else the r of the installation this file is
# part of (share/kd/shell/ beside bin/), else r on PATH ("command" skips
# zsh's own r builtin); the filer is $KD_FILER, else the kd beside r, so
# arguments are always window paths.
typeset -g __kd_shell_dir=${${(%):-%x}:A:h}

kd() {
  local r=${KD_R:-} tmp dir rc
  if [[ -z $r ]]; then
    r=$__kd_shell_dir/../build-run/r
    [[ -x $r ]] || r=$__kd_shell_dir/../../../bin/r
  fi
  [[ -x $r ]] || r=$(whence -p r) || { print -u2 "kd: r not found"; return 127; }
  tmp=$(mktemp "${TMPDIR:-/tmp}/kd-cd.XXXXXX") || return 1
  command "$r" --cd-file "$tmp" "${KD_FILER:-${r:h}/kd}" "$@"
  rc=$?
  dir=$(<"$tmp") 2>/dev/null
  rm -f -- "$tmp"
  if [[ -n $dir && -d $dir && $dir != $PWD ]]; then
    cd -- "$dir" || return
  fi
  return $rc
}
