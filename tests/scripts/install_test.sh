#!/usr/bin/env bash
# The installation: cmake --install into a prefix of its own puts every
# file in its place, the installed programs run from anywhere, the shell
# function finds the installed r, and cpack makes a Debian package of the
# same files with the dependencies of the programs as built.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*" >&2; failed=1; }

files=(bin/kd bin/kdj bin/r share/kd/KD.DEF share/kd/shell/kd.bash share/kd/shell/kd.zsh
       share/kd/shell/kd.fish share/man/man1/kd.1.gz share/man/man1/kdj.1.gz share/man/man1/r.1.gz
       share/man/man5/kd.def.5.gz share/doc/kd/README.md)

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in "${files[@]}"; do
  [[ -e $prefix/$f ]] || fail "cmake --install put no $f"
done
# Each manual renders from where it was installed, whatever the directory.
for page in man1/kd.1.gz man1/kdj.1.gz man1/r.1.gz man5/kd.def.5.gz; do
  warnings=$(cd / && MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man -l $page warns: $warnings"
done
[[ ! -e $prefix/etc && ! -e $prefix/share/fish ]] || fail "cmake --install put the package's own files"
for p in kd kdj r; do
  [[ -x $prefix/bin/$p ]] || fail "$p is not executable"
  out=$(cd / && "$prefix/bin/$p" --version) || fail "$p --version ended with $?"
  [[ $out == "$p "* ]] || fail "$p --version says: $out"
done

# The shell function from the installed place: r is the one in bin/ of the
# prefix (not on PATH here), and the filer the kd beside it.
out=$(cd / && env -u KD_R -u KD_FILER PATH=/usr/bin:/bin \
      bash -c "source '$prefix/share/kd/shell/kd.bash' && kd --version") || fail "the installed kd function failed"
[[ $out == "kd "* ]] || fail "the installed kd function ran: $out"

# The package, made by cpack in a folder of the test's own.
(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/kd_*.deb 2>/dev/null | head -n 1)
if [[ -z $deb ]]; then
  fail "cpack made no .deb"
else
  listing=$(dpkg-deb -c "$deb")
  for f in "${files[@]}"; do
    grep -Eq " \./usr/$f( -> [^/]+)?\$" <<<"$listing" || fail "the package lacks /usr/$f"
  done
  for f in etc/profile.d/kd.sh usr/share/fish/vendor_functions.d/kd.fish usr/share/doc/kd/changelog.gz \
           usr/share/lintian/overrides/kd; do
    grep -q " \./$f\$" <<<"$listing" || fail "the package lacks /$f"
  done
  [[ $(dpkg-deb -I "$deb" conffiles) == /etc/profile.d/kd.sh ]] || fail "/etc/profile.d/kd.sh is no conffile"
  # A login shell's kd is the function, which finds the package's r.
  root=$work/root
  dpkg-deb -x "$deb" "$root"
  grep -q "^  \. /usr/share/kd/shell/kd.bash\$" "$root/etc/profile.d/kd.sh" || fail "kd.sh: $(cat "$root/etc/profile.d/kd.sh")"
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends == *libc6* ]] || fail "the package depends on: $depends"
  [[ $(dpkg-deb -f "$deb" Package) == kd ]] || fail "the package is not named kd"
  # The package's r is its kd under the companion's name, stripped as kd is.
  cmp -s "$root/usr/bin/kd" "$root/usr/bin/r" ||
    fail "the package's r is not its kd: $(stat -c %s "$root/usr/bin/kd" "$root/usr/bin/r" | tr '\n' ' ')bytes"
fi
exit $failed
