#!/usr/bin/env bash
# The static check the team agreed on: cppcheck over the project's own sources with the checks
# listed below; any finding fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
echo "== Static check (cppcheck)"
cppcheck --quiet --error-exitcode=1 --inline-suppr \
  --enable=warning,performance,portability \
  --suppressions-list="$root/scripts/cppcheck.supp" \
  --std=c++20 --language=c++ \
  -I "$root/platform" -I "$root/colouring" -I "$root/editor" -I "$root/settings" \
  -I "$root/app" -I "$root/mainwindow" -I "$root/analysis" -I "$root/lsp" -I "$root/graphs" \
  "$root/app" "$root/mainwindow" "$root/editor" "$root/colouring" "$root/settings" "$root/platform" \
  "$root/analysis" "$root/lsp" "$root/graphs"
echo "static check: no findings"
