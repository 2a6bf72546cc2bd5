#!/usr/bin/env bash
# The Debian package as its users get it: made by cpack from the build tree, its contents and
# Depends read with dpkg-deb, lintian's checks passed, each program's manual page and bash
# completion matching its --help, its desktop entry and file types validated, the packaged
# program and generator scripts run from an unpacked copy, the declared dependencies resolved
# by apt, and, when run as root, installed into and removed from a throwaway dpkg root.
# Usage: package.sh CPACK BUILD-DIR DATA-DIR PROGRAM...
set -uo pipefail

cpack=$1 build=$2 data=$3
shift 3
programs=()
for p in "$@"; do [ -n "$p" ] && programs+=("$p"); done

fail() { echo "FAILED: $*"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$tmp"/out/zarn_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no zarn_*.deb: $(ls "$tmp/out")"
deb=${debs[0]}

# Contents: mode and path of every file.
contents=$(dpkg-deb -c "$deb" | awk '{print $1, $6}')
expect() { # mode path
  grep -qxF -- "$1 ./$2" <<<"$contents" || fail "the package holds no $2 with mode $1: $contents"
}
for p in "${programs[@]}"; do expect -rwxr-xr-x "usr/bin/$p"; done
for s in lex yacc run-generator zarn-guard; do expect -rwxr-xr-x "usr/libexec/zarn/$s"; done
expect -rw-r--r-- usr/share/applications/zarn.desktop
expect -rw-r--r-- usr/share/icons/hicolor/scalable/apps/zarn.svg
expect -rw-r--r-- usr/share/mime/packages/zarn.xml
expect -rw-r--r-- usr/share/doc/zarn/copyright
expect -rw-r--r-- usr/share/doc/zarn/changelog.gz
for p in "${programs[@]}"; do
  expect -rw-r--r-- "usr/share/man/man1/$p.1.gz"
  expect -rw-r--r-- "usr/share/bash-completion/completions/$p"
done

# Lintian: no error or warning, and none of its hardening notes (read-only relocations bound at
# load time, position-independent executables); the fortified calls, which lintian sees only
# where the compiler could not prove a size, are checked on the build's compile commands.
command -v lintian >/dev/null 2>&1 || fail "lintian (package lintian) is not installed"
lintian --fail-on error,warning --display-level '>=pedantic' "$deb" >"$tmp/lintian.log" 2>&1 ||
  fail "lintian finds faults in the package: $(cat "$tmp/lintian.log")"
! grep -E '^I: [^ ]+ hardening-no-(bindnow|pie|relro)' "$tmp/lintian.log" ||
  fail "lintian finds binaries without hardening: $(cat "$tmp/lintian.log")"
optimised=$(grep '"command"' "$build/compile_commands.json" | grep -e ' -O[23s] ')
[ -n "$optimised" ] || fail "the build tree has no optimised compile commands"
unhardened=$(grep -v -e '-D_FORTIFY_SOURCE=2' <<<"$optimised"; grep -v -e '-fstack-protector-strong' <<<"$optimised")
[ -z "$unhardened" ] || fail "optimised compiles without the hardening flags: $unhardened"

# Depends: the toolkit and editor libraries, the plugins loaded at run time, the generators.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 'libqscintilla2-qt6-[0-9]+' qt6-qpa-plugins \
         libqt6svg6 fp-utils fp-compiler; do
  grep -qE "(^|, )$d( \(|,|$)" <<<"$depends" || fail "Depends names no $d: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = zarn ] || fail "the package is not called zarn"

# The unpacked programs answer without a display; the scripts compile a lex source, and
# zarn-check finds them from its own place.
root=$tmp/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/zarn" --version) ||
  fail "the packaged zarn --version failed"
[ "$version" = "zarn 2.0" ] || fail "the packaged zarn --version printed: $version"
mkdir "$tmp/compile"
cp "$data/calc.l" "$tmp/compile/"
(cd "$tmp/compile" && "$root/usr/libexec/zarn/lex" calc.l >output.txt 2>&1)
grep -q yylex "$tmp/compile/calc.pas" 2>/dev/null ||
  fail "the packaged lex script made no scanner: $(cat "$tmp/compile/output.txt")"
"$root/usr/libexec/zarn/zarn-guard" --help >/dev/null 2>&1 || fail "the packaged zarn-guard does not run"

# Each program's manual page (which lintian has checked for groff's complaints) names every
# option of its --help, and its bash completion offers them after a "-"; a program that takes
# sources is offered sources and folders, not other files, for its arguments.
mkdir -p "$tmp/complete/sub"
touch "$tmp/complete/calc.l" "$tmp/complete/calc.y" "$tmp/complete/calc.pas"
for p in "${programs[@]}"; do
  help=$(env -u DISPLAY "$root/usr/bin/$p" --help 2>&1) || fail "the packaged $p --help failed"
  page=$(MANWIDTH=200 man -E UTF-8 -l "$root/usr/share/man/man1/$p.1.gz" 2>&1) ||
    fail "man cannot show the page of $p: $page"
  grep -q "^NAME" <<<"$page" && grep -qE "^ +$p - " <<<"$page" || fail "the manual page of $p names no $p"
  options=$(grep -E '^ +-' <<<"$help" | sed -E 's/^ +//; s/  .*//' | grep -oE -- '--?[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "$p --help lists no options: $help"
  offered=$(cd "$tmp/complete" && bash -c '
    source "$1"; shift
    complete=$(complete -p "$1") || exit 1
    function=$(sed -E "s/.*-F ([^ ]+) .*/\1/" <<<"$complete")
    ask() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); "$function"; printf "%s\n" "${COMPREPLY[@]}"; }
    echo "options:" $(ask "$1" -)
    echo "files:" $(ask "$1" "" | sort)
  ' bash "$root/usr/share/bash-completion/completions/$p" "$p") ||
    fail "the bash completion of $p does not complete $p"
  for o in $options; do
    grep -qF -- "$o" <<<"$page" || fail "the manual page of $p does not mention $o"
    grep -qE -- "^options:.* $o(=| |$)" <<<"$offered" || fail "the completion of $p does not offer $o: $offered"
  done
  # A program that takes sources is offered sources and folders, not other files.
  if grep -q '^Usage: .*FILE' <<<"$help"; then
    grep -qx 'files: calc.l calc.y sub' <<<"$offered" || fail "the completion of $p offers: $offered"
  fi
done
if [[ " ${programs[*]} " == *" zarn-check "* ]]; then
  cp "$data/calc.y" "$tmp/compile/"
  (cd "$tmp/compile" && "$root/usr/bin/zarn-check" calc.l calc.y >check.txt 2>&1) ||
    fail "the packaged zarn-check did not check the sources: $(cat "$tmp/compile/check.txt")"
fi

# The desktop entry takes files of both types; the types are known once the MIME database is
# built with them (beside the shared database, whose globs they must not disturb).
entry=$root/usr/share/applications/zarn.desktop
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
else
  fail "desktop-file-validate (package desktop-file-utils) is not installed"
fi
grep -qx 'Exec=zarn %F' "$entry" || fail "the entry does not take files: $(grep Exec "$entry")"
grep -qx 'MimeType=text/x-lex;text/x-yacc;' "$entry" || fail "the entry names no lex and yacc types"
mkdir -p "$tmp/mime/packages"
cp "$root/usr/share/mime/packages/zarn.xml" "$tmp/mime/packages/"
[ -f /usr/share/mime/packages/freedesktop.org.xml ] &&
  cp /usr/share/mime/packages/freedesktop.org.xml "$tmp/mime/packages/"
update-mime-database "$tmp/mime" 2>"$tmp/mime.log" || fail "update-mime-database: $(cat "$tmp/mime.log")"
for glob in 'text/x-lex:\*\.l' 'text/x-yacc:\*\.y'; do
  grep -qE ":$glob(:|$)" "$tmp/mime/globs2" || fail "the MIME database has no $glob"
done
[ "$(grep -cE ':\*\.[ly](:|$)' "$tmp/mime/globs2")" -eq 2 ] ||
  fail "other types claim *.l or *.y: $(grep -E ':\*\.[ly](:|$)' "$tmp/mime/globs2")"

# apt resolves every declared dependency against the system's packages.
if command -v apt-get >/dev/null 2>&1; then
  apt-get install --simulate -q "$deb" >"$tmp/apt.log" 2>&1 ||
    fail "apt-get cannot install the package: $(cat "$tmp/apt.log")"
  grep -q '^Inst zarn ' "$tmp/apt.log" || fail "apt-get would not install zarn: $(cat "$tmp/apt.log")"
fi

# Installed and removed again in a throwaway root, where dpkg can be run as root only.
if [ "$(id -u)" -eq 0 ]; then
  r=$tmp/dpkg-root
  mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates"
  touch "$r/var/lib/dpkg/status"
  dpkg --root="$r" --log=/dev/null --force-depends -i "$deb" >"$tmp/dpkg.log" 2>&1 ||
    fail "dpkg -i into a throwaway root failed: $(cat "$tmp/dpkg.log")"
  dpkg --root="$r" -s zarn | grep -qx 'Status: install ok installed' || fail "dpkg does not list zarn as installed"
  [ "$(env -u DISPLAY "$r/usr/bin/zarn" --version)" = "zarn 2.0" ] || fail "the installed zarn does not run"
  dpkg --root="$r" --log=/dev/null -r zarn >>"$tmp/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$tmp/dpkg.log")"
  [ ! -e "$r/usr/bin/zarn" ] && [ ! -e "$r/usr/libexec/zarn/lex" ] || fail "dpkg -r left the program behind"
fi
echo "package: $(basename "$deb") holds the workbench and installs cleanly"
