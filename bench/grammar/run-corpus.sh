#!/bin/sh
# The grammar model's speed on the grammar corpus: every file with its rules section repeated
# to 200,000 lines, then every file as it is, each beside the floor loop over the same bytes.
# Usage: run-corpus.sh [path/to/zarn-grammar-bench] [corpus folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../../build/bin/zarn-grammar-bench}
corpus=${2:-${ZARN_CORPUS:-$here/../../../shared/corpus}}
echo "machine: $(nproc --all) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo "== each rules section repeated to 200,000 lines"
"$bench" model --lines 200000 "$corpus"/yacc/*.y "$corpus"/lex/*.l
echo "== as they are"
"$bench" model "$corpus"/yacc/*.y "$corpus"/lex/*.l
