#!/bin/sh
# Rewrites the references of the grammar model's golden files with zarn-grammar-bench dump:
# <input>.model beside each .y and .l input of this folder, and corpus/<name>.model for each
# corpus file corpus.txt names.
# Usage: regenerate.sh [path/to/zarn-grammar-bench] [corpus folder]
# Defaults: the build folder $ZARN_BUILD (or ../../../build); the corpus beside /work/main.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-${ZARN_BUILD:-$here/../../../build}/bin/zarn-grammar-bench}
corpus=${2:-${ZARN_CORPUS:-$here/../../../../shared/corpus}}
if [ ! -x "$bench" ]; then
  echo "regenerate.sh: no zarn-grammar-bench at $bench (build that target first)" >&2
  exit 1
fi
for input in "$here"/*.l "$here"/*.y; do
  [ -f "$input" ] || continue
  "$bench" dump "$input" > "$input.model"
  echo "wrote $(basename "$input").model"
done
mkdir -p "$here/corpus"
while read -r name; do
  [ -n "$name" ] || continue
  "$bench" dump "$corpus/$name" > "$here/corpus/$(basename "$name").model"
  echo "wrote corpus/$(basename "$name").model"
done < "$here/corpus.txt"
