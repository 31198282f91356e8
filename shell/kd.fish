# kd for fish: starts the filer through r and, when it quits, changes to
# the directory it ended in. Install: source this file from
# ~/.config/fish/config.fish. r is $KD_R, else the build-run/r that
# scripts/run.sh makes when this file is in its checkout (shell/), else the
# r of the installation this file is part of (share/kd/shell/ beside bin/),
# else r on PATH; the filer is $KD_FILER, else the kd beside r, so
# arguments are always window paths.
set -g __kd_shell_dir (path resolve (status dirname))

function kd --description 'kd file manager; cd to where it quit'
    set -l r $__kd_shell_dir/../build-run/r
    test -x "$r"; or set r $__kd_shell_dir/../../../bin/r
    set -q KD_R; and set r $KD_R
    test -x "$r"; or set r (command -s r); or begin
        echo "kd: r not found" >&2
        return 127
    end
    set -l filer (path dirname $r)/kd
    set -q KD_FILER; and set filer $KD_FILER
    set -l tmp (mktemp (set -q TMPDIR; and echo $TMPDIR; or echo /tmp)/kd-cd.XXXXXX); or return 1
    command $r --cd-file $tmp $filer $argv
    set -l rc $status
    set -l dir (cat -- $tmp 2>/dev/null)
    rm -f -- $tmp
    if test -n "$dir"; and test -d "$dir"; and test "$dir" != "$PWD"
        cd -- $dir
    end
    return $rc
end
