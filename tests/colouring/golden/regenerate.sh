#!/bin/sh
# Rewrites the references <input>.kinds of every .l and .y input in this folder with the output
# of zarn-bench kinds. Usage: regenerate.sh [path/to/zarn-bench]
# Default: zarn-bench of the build folder given by $ZARN_BUILD (or ../../../build).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-${ZARN_BUILD:-$here/../../../build}/bin/zarn-bench}
if [ ! -x "$bench" ]; then
  echo "regenerate.sh: no zarn-bench at $bench (build the target zarn-bench first)" >&2
  exit 1
fi
for input in "$here"/*.l "$here"/*.y; do
  [ -f "$input" ] || continue
  "$bench" kinds "$input" > "$input.kinds"
  echo "wrote $(basename "$input").kinds"
done
