#!/usr/bin/env bash
# Runs the real tools over the sources in generator/ and fpc/ and writes what each printed
# (standard output and standard error, as the workbench collects them) to <source>.out beside
# it. The parsers' tests read these captures; rerun this after a change of the tools.
#   tests/analysis/data/capture.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/../../../tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs COMMAND... in an empty folder holding a copy of SOURCE; writes SOURCE.out.
capture() { # source command...
  local source=$1
  shift
  rm -rf "$work/run" && mkdir "$work/run"
  cp "$source" "$work/run/"
  (cd "$work/run" && "$@" >"$work/out" 2>&1) || true
  mv "$work/out" "$source.out"
}

for source in "$here"/generator/*.l "$here"/generator/*.y; do
  case $source in
    *.l) tool=$tools/lex ;;
    *) tool=$tools/yacc ;;
  esac
  capture "$source" "$tool" "$(basename "$source")"
done

for source in "$here"/fpc/*.pas; do
  case $(basename "$source") in
    warnings.pas) flags=(-vwnh) ;;
    numbers.pas) flags=(-vq) ;;
    *) flags=() ;;
  esac
  capture "$source" fpc "${flags[@]}" "$(basename "$source")"
done
echo "captured $(ls "$here"/generator/*.out "$here"/fpc/*.out | wc -l) outputs"
