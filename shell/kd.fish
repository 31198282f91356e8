# kd for fish: starts the filer through r and, when it quits, changes to
# the directory it ended in. Install: source this file from
# ~/.config/fish/config.fish. r is $KD_R, else the build beside this file,
# else r on PATH.
set -g __kd_r_default (path resolve (status dirname)/..)/build/r

function kd --description 'kd file manager; cd to where it quit'
    set -l r $__kd_r_default
    set -q KD_R; and set r $KD_R
    test -x "$r"; or set r r
    set -l tmp (mktemp (set -q TMPDIR; and echo $TMPDIR; or echo /tmp)/kd-cd.XXXXXX); or return 1
    command $r --cd-file $tmp $argv
    set -l rc $status
    set -l dir (cat -- $tmp 2>/dev/null)
    rm -f -- $tmp
    if test -n "$dir"; and test -d "$dir"; and test "$dir" != "$PWD"
        cd -- $dir
    end
    return $rc
end
