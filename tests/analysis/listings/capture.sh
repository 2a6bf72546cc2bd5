#!/bin/sh
# Captures the rules of pyacc's listings: for each grammar of this folder and the TP grammars
# of the corpus, runs the workbench's yacc script with -v in a temporary folder and writes
# NAME.rules here: one line per rule, "N<TAB>lhs : rhs", as the listing's items print them.
# Usage: capture.sh [corpus folder]   (default ../../../../shared/corpus, as beside /work/main)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
corpus=${1:-$here/../../../../shared/corpus}
yacc=$here/../../../tools/yacc
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for source in "$here"/*.y "$corpus"/yacc/tply-pas.y "$corpus"/yacc/tply-yacc.y \
              "$corpus"/yacc/thinksql-Sql.y; do
  [ -f "$source" ] || { echo "capture.sh: no $source" >&2; exit 1; }
  name=$(basename "$source" .y)
  # A corpus grammar this folder holds a copy of is read once.
  case $source in "$corpus"/*) [ -f "$here/$name.y" ] && continue ;; esac
  cp "$source" "$tmp/$name.y"
  (cd "$tmp" && "$yacc" -v "$name.y" > "$name.out") || true
  [ -f "$tmp/$name.lst" ] || { cat "$tmp/$name.out" >&2; exit 1; }
  # A completed item "lhs : rhs _	(N)", or a rule never reduced "lhs : rhs	(N)".
  grep -E '\([0-9]+\)$' "$tmp/$name.lst" |
    sed -E 's/^[[:space:]]+//; s/[[:space:]]+_[[:space:]]*\(([0-9]+)\)$/\t\1/; s/[[:space:]]*\(([0-9]+)\)$/\t\1/' |
    awk -F'\t' '{ print $2 "\t" $1 }' | sort -n -u -k1,1 > "$tmp/$name.rules" || true
  # A grammar with errors gets a listing without rules, and no .rules file.
  if [ -s "$tmp/$name.rules" ]; then
    cp "$tmp/$name.rules" "$here/$name.rules"
    echo "wrote $name.rules ($(wc -l < "$here/$name.rules") rules)"
  else
    echo "no rules in $name.lst"
  fi
done
