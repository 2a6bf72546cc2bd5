#!/bin/sh
# Captures, for every grammar NAME.y in this folder, what the workbench's yacc generator makes
# of it with its verbose switch: the listing NAME.lst and the standard output NAME.out.
# Usage: regenerate.sh [path/to/generators/yacc] [output folder (default: this folder)]
# Default generator: the one of the build folder given by $ZARN_BUILD (or ../../../build).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
yacc=${1:-${ZARN_BUILD:-$here/../../../build}/bin/generators/yacc}
out=${2:-$here}
if [ ! -x "$yacc" ]; then
  echo "regenerate.sh: no generator script at $yacc (build the project first)" >&2
  exit 1
fi
# Both are used from a temporary folder.
yacc=$(cd "$(dirname "$yacc")" && pwd)/$(basename "$yacc")
out=$(cd "$out" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for source in "$here"/*.y; do
  name=$(basename "$source" .y)
  rm -rf "$tmp"/*
  cp "$source" "$tmp/$name.y"
  (cd "$tmp" && "$yacc" -v "$name.y" > "$name.out" 2>&1) || true
  cp "$tmp/$name.out" "$out/$name.out"
  if [ -f "$tmp/$name.lst" ]; then cp "$tmp/$name.lst" "$out/$name.lst"; else rm -f "$out/$name.lst"; fi
  echo "wrote $name.lst and $name.out"
done
