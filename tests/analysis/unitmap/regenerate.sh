#!/bin/sh
# Rewrites the generated units <name>.pas of every .l and .y source in this folder with the
# output of the real generators, run through the workbench's own scripts (tools/lex and
# tools/yacc). Usage: regenerate.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/../../../tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for source in "$here"/*.l "$here"/*.y; do
  [ -f "$source" ] || continue
  name=$(basename "$source")
  case $name in *.l) tool=lex ;; *) tool=yacc ;; esac
  cp "$source" "$work/$name"
  (cd "$work" && "$tools/$tool" "$name" >"$work/output.txt") ||
    { cat "$work/output.txt" >&2; exit 1; }
  cp "$work/${name%.*}.pas" "$here/${name%.*}.pas"
  echo "wrote ${name%.*}.pas"
done
