#!/bin/sh
# Throughput of the colouring scanners on the grammar corpus: the yacc files concatenated to
# about 30 MB (made in a temporary folder, removed afterwards), then the lex files as they are.
# Usage: run-corpus.sh [path/to/zarn-bench] [corpus folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../../build/bin/zarn-bench}
corpus=${2:-$here/../../../shared/corpus}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
big=$tmp/yacc-30mb.y
: > "$big"
while [ "$(wc -c < "$big")" -lt 30000000 ]; do cat "$corpus"/yacc/*.y >> "$big"; done
echo "machine: $(nproc --all) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo "== yacc corpus concatenated to about 30 MB"
"$bench" colour "$big"
echo "== lex corpus"
"$bench" colour "$corpus"/lex/*.l
echo "== yacc corpus"
"$bench" colour "$corpus"/yacc/*.y
