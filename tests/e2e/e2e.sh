#!/usr/bin/env bash
# The workbench as a person uses it: the built program in a real X window (Xvfb) under a window
# manager (openbox, as a desktop has one), driven only with real key events (xdotool). Writes a lex source, saves it through the real Save As dialog,
# compiles it with the real generator, opens a yacc source through the real Open dialog, sets two
# switches from the Yacc menu, compiles it, runs the calculator with F9, and closes the window
# with a modified document.
# Usage: e2e.sh ZARN CLOSE-WINDOW OUTPUT-DIR DATA-DIR [installed]
# With "installed", the program is installed to a prefix of its own and used as its users get it:
# its folder
# is not writable (and, run as root, the program runs as an unprivileged user), so compiles work
# in the per-user cache folder.
set -uo pipefail

zarn=$1 closer=$2 out=$3 data=$4 installed=${5:-} prefix=""
skip() { echo "SKIPPED: $*"; exit 77; }
fail() {
  echo "FAILED: $*"
  # What the screen and the program showed, for whoever reads the log.
  if [ -n "${DISPLAY:-}" ]; then
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      echo "window $w: $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    import -window root "$out/e2e${prefix:+-installed}-failure.png" 2>/dev/null &&
      echo "screen: $out/e2e${prefix:+-installed}-failure.png"
  fi
  [ -f "${tmp:-}/zarn.log" ] && sed 's/^/zarn: /' "$tmp/zarn.log" | tail -n 20
  exit 1
}
for tool in Xvfb openbox xprop xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed, no X server can be started"
done

tmp=$(mktemp -d)
xvfb="" wm="" app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "${prefix:-}" ] && chmod -R u+w "$prefix" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

work=$tmp/work
mkdir -p "$work" "$tmp/run" "$tmp/home"
chmod 700 "$tmp/run"
cp "$data/calc.y" "$work/calc.y"
export XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_RUNTIME_DIR=$tmp/run HOME=$tmp/home
export QT_QPA_PLATFORM=xcb
runner=()
if [ -z "$installed" ]; then
  # A private copy of the program directory, so the compile's files land in a folder of our own.
  prog=$tmp/prog
  mkdir -p "$prog"
  cp "$zarn" "$prog/"
  cp -r "$(dirname "$zarn")/generators" "$prog/"
  compiledir=$prog
else
  # Inside the test's own folder, which an unprivileged user can reach whatever the folders
  # above the build tree allow.
  prefix=$tmp/prefix
  cmake --install "$(dirname "$(dirname "$zarn")")" --prefix "$prefix" >/dev/null ||
    fail "cmake --install to $prefix failed"
  prog=$prefix/bin
  for f in bin/zarn libexec/zarn/lex libexec/zarn/yacc share/applications/zarn.desktop \
           share/icons/hicolor/scalable/apps/zarn.svg; do
    [ -e "$prefix/$f" ] || fail "the install holds no $f"
  done
  grep -q '^Exec=zarn %F$' "$prefix/share/applications/zarn.desktop" || fail "the desktop entry runs no zarn"
  chmod a-w "$prog"
  compiledir=$XDG_CACHE_HOME/zarn
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null 2>&1 || skip "setpriv is needed to run the installed program unprivileged"
    chmod -R a+rwX "$tmp"
    chmod a-w "$prog"
    chown 65534 "$tmp/run" && chmod 700 "$tmp/run"
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    # The leak checker's suppressions must be readable by that user too.
    supp=$(printf '%s' "${LSAN_OPTIONS:-}" | sed -n 's/.*suppressions=\([^:]*\).*/\1/p')
    if [ -n "$supp" ] && [ -f "$supp" ]; then
      cp "$supp" "$tmp/lsan.supp" && chmod a+r "$tmp/lsan.supp"
      export LSAN_OPTIONS=${LSAN_OPTIONS//$supp/$tmp/lsan.supp}
    fi
  fi
fi

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
  local tries=$1
  shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
wait_for 100 test -s "$tmp/display" || skip "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=:$(cat "$tmp/display")
# The window manager gives focus, placement and title bars, as on a desktop.
# Folders of its own, so that it creates nothing in the program's cache or configuration folders.
mkdir -p "$tmp/wm"
XDG_CACHE_HOME=$tmp/wm XDG_CONFIG_HOME=$tmp/wm HOME=$tmp/wm openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm=$!
wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not start: $(cat "$tmp/openbox.log")"

(cd "$tmp" && exec "${runner[@]}" "$prog/zarn") >"$tmp/zarn.log" 2>&1 &
app=$!
main=$(timeout 30 xdotool search --sync --name '^ZARN 2\.0 - GUI for Lexx and Yacc with Delphi$' | head -n 1)
[ -n "$main" ] || fail "the main window did not appear"
xdotool windowactivate --sync "$main"

key() { xdotool key --clearmodifiers --delay 60 "$@"; }
# Types text line by line, pressing Return between the lines as a person does.
typetext() {
  local first=1 line
  while IFS= read -r line; do
    [ $first -eq 1 ] || xdotool key --clearmodifiers Return
    first=0
    [ -z "$line" ] || xdotool type --clearmodifiers --delay 25 "$line"
  done <<<"$1"
}
# Waits for a top-level window with the given title and gives it the keyboard.
dialog() {
  local id
  id=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
  [ -n "$id" ] || fail "the window \"$1\" did not appear"
  xdotool windowfocus --sync "$id"
  sleep 0.3
}
# Gives the main window the keyboard again after a dialog, and lets the toolkit take in the
# activation before the next key: a shortcut only fires in the active window.
focus_main() {
  xdotool windowactivate --sync "$main"
  sleep 0.5
}
shot() { import -window "$main" "$out/$1"; }

# 1. A lex source typed into the Lex page, saved through the Save As dialog.
lexsource=$'%%\n[0-9]+ return(1);\n[a-z]+ return(2);\n%%'
typetext "$lexsource"

# The go-to-line dialog is wide enough for its whole caption in the window manager's title bar
# (its bold "sans" at 8 points, between the window's icon and three buttons).
key ctrl+g
dialog 'Go to line Number'
goto=$(xdotool search --onlyvisible --name 'Go to line Number' | head -n 1)
width=$(xdotool getwindowgeometry --shell "$goto" | sed -n 's/^WIDTH=//p')
title=$(convert -font DejaVu-Sans-Bold -pointsize 8 -density 96 label:'Go to line Number' -format '%w' info:)
[ "$width" -ge $((title + 110)) ] || fail "the go-to-line dialog is $width pixels wide, too narrow for its caption ($title pixels)"
key Escape
focus_main
key ctrl+s
dialog 'Save As'
typetext "$work/words.l"
key Return
wait_for 100 test -f "$work/words.l" || fail "Save As wrote no words.l"
focus_main

# 2. Compiled with Ctrl+F9 through the real generator.
key ctrl+F9
wait_for 300 test -s "$work/words.pas" || fail "the lex compile left no words.pas: $(cat "$compiledir/output.txt" 2>&1)"
sleep 0.5
shot "e2e${prefix:+-installed}-lex.png"

# 2b. A failing compile, then F8 takes the caret to the message's place, where the fix is typed.
key ctrl+Home Down Down
typetext "[a-z"
key Return
key ctrl+F9
wait_for 300 grep -q 'syntax error' "$compiledir/output.txt" || fail "the broken lex source compiled without an error: $(cat "$compiledir/output.txt" 2>&1)"
sleep 0.5
key F8
typetext "]+ return(3);"
key ctrl+s
wait_for 100 grep -q 'return(3)' "$work/words.l" || fail "the fix typed after F8 was not saved"

# 3. The Yacc page, a source opened through the Open dialog, two switches from the Yacc menu.
key ctrl+Tab
key ctrl+o
dialog 'Open'
typetext "$work/calc.y"
key Return
focus_main
key alt+y v
key alt+y d
key ctrl+F9
wait_for 300 test -s "$work/calc.lst" || fail "the yacc compile left no calc.lst: $(cat "$compiledir/output.txt" 2>&1)"
sleep 0.5
shot "e2e${prefix:+-installed}-yacc.png"

# 3b. F9 on the calculator: its scanner opened on the Lex page, the sample from a file through
# the Run menu, the output saved from it and checked.
cp "$data/calc.l" "$work/calclex.l"
printf '2+3*4\n' >"$work/sample.txt"
key ctrl+Tab
key ctrl+o
dialog 'Open'
typetext "$work/calclex.l"
key Return
focus_main
key alt+r i
dialog 'Open'
typetext "$work/sample.txt"
key Return
focus_main
# F9 builds (both generators, then fpc) and runs. On a loaded machine the build may take long, and
# a key sent while the window is taking the focus back may not arrive: while no build has started
# (no build folder yet), F9 is pressed again; a build in progress ignores it.
key F9
built=""
for attempt in 1 2 3; do
  if wait_for 150 sh -c "ls -d '$XDG_CACHE_HOME'/zarn/build/calc-*"; then
    wait_for 3000 sh -c "ls '$XDG_CACHE_HOME'/zarn/build/calc-*/calc" && built=yes
    break
  fi
  focus_main
  key F9
done
[ -n "$built" ] || fail "F9 built no calculator"
saved=""
for attempt in 1 2 3 4 5; do
  key alt+r o
  dialog 'Save As'
  typetext "$work/run$attempt.txt"
  key Return
  focus_main
  wait_for 50 test -f "$work/run$attempt.txt" || continue
  if grep -q '^calc: ' "$work/run$attempt.txt"; then saved=$work/run$attempt.txt; break; fi
done
[ -n "$saved" ] || fail "the Run panel shows no end of the calculator's run"
grep -qx '14' "$saved" || fail "the calculator printed no 14: $(cat "$saved")"
grep -q '^calc: exit status 0 after ' "$saved" || fail "the run did not end well: $(cat "$saved")"
shot "e2e${prefix:+-installed}-run.png"
key ctrl+Tab

# 4. A change, then the window's close command; the save prompt is answered Yes (its default).
key ctrl+End Return
typetext "/* checked */"
"$closer" "$main"
dialog 'Confirm'
key Return
wait_for 200 sh -c "! kill -0 $app" || fail "the program did not end after the close"
wait "$app"
status=$?
app=""

# What a user can check from outside.
expect_bytes() { # file, expected bytes (printf format)
  local want
  want=$(printf "$2" | od -An -tx1)
  [ "$(od -An -tx1 <"$1")" = "$want" ] || fail "$1 holds $(od -c <"$1" | head -n 5)"
}
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$tmp/zarn.log")"
expect_bytes "$work/words.l" '%%%%\r\n[0-9]+ return(1);\r\n[a-z]+ return(3);\r\n[a-z]+ return(2);\r\n%%%%'
grep -q 'yylex' "$work/words.pas" || fail "words.pas is not a generated scanner"
[ -s "$work/calc.pas" ] || fail "no calc.pas beside calc.y"
grep -q 'yyparse' "$work/calc.pas" || fail "calc.pas is not a generated parser"
grep -qi 'state' "$work/calc.lst" || fail "calc.lst is not a listing"
[ "$(tail -c 13 "$work/calc.y")" = "/* checked */" ] || fail "calc.y does not end with the typed line"
[ -f "$compiledir/output.txt" ] || fail "no output.txt in $compiledir"
ls "$compiledir" | grep -q '^\$' && fail "temporary files left in $compiledir: $(ls "$compiledir")"
[ -z "$prefix" ] || [ ! -e "$prog/output.txt" ] || fail "the compile wrote into the installed program's folder"
conf=$XDG_CONFIG_HOME/Zarn/Zarn.conf
[ -f "$conf" ] || fail "no settings file at $conf"
grep -q '^Highlighting=1' "$conf" || fail "the settings file holds no Highlighting=1: $(cat "$conf")"
grep -q '^TabSize=2' "$conf" || fail "the settings file holds no TabSize=2: $(cat "$conf")"
# 5. What the run kept for the next one, and a new start with files named on the command line:
# each opens on its page, and the first one's page is shown, ready for typing and Ctrl+S.
# The calculator's scanner (step 3b) was opened after words.l.
grep -qxF "LexRecent1=$work/calclex.l" "$conf" || fail "the settings file keeps no recent lex file: $(cat "$conf")"
grep -qxF "LexRecent2=$work/words.l" "$conf" || fail "the settings file keeps no earlier lex file: $(cat "$conf")"
grep -qxF "YaccRecent1=$work/calc.y" "$conf" || fail "the settings file keeps no recent yacc file: $(cat "$conf")"
grep -q '^WindowWidth=[1-9]' "$conf" || fail "the settings file keeps no window size: $(cat "$conf")"
(cd "$tmp" && exec "${runner[@]}" "$prog/zarn" "$work/words.l" "$work/calc.y") >"$tmp/zarn.log" 2>&1 &
app=$!
main=$(timeout 30 xdotool search --sync --name '^ZARN 2\.0 - GUI for Lexx and Yacc with Delphi$' | head -n 1)
[ -n "$main" ] || fail "the main window did not appear with files on the command line"
focus_main
key ctrl+End Return
typetext "/* again */"
key ctrl+s
wait_for 100 sh -c "tail -c 11 '$work/words.l' | grep -qx '/\* again \*/'" ||
  fail "words.l named on the command line was not the shown document: $(od -c "$work/words.l" | tail -n 3)"
"$closer" "$main"
wait_for 200 sh -c "! kill -0 $app" || fail "the program did not end after the second close"
wait "$app" || fail "the second run ended with status $?: $(cat "$tmp/zarn.log")"
app=""
echo "e2e: the workbench did all it was asked in a real window"
