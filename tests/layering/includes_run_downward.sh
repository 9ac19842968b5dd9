#!/bin/bash
# The main program's top (src/app) assembles the pages; nothing below it may
# include it, or the arrows between the framework and the pages run both ways.
# Usage: includes_run_downward.sh SOURCE_DIR
set -u
src="${1:?source directory}/src"
[ -d "$src/app" ] || { echo "no $src/app"; exit 2; }

upward=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]app/' "$src" \
           --include='*.h' --include='*.cpp' --include='*.inc' | grep -v "^$src/app/")
if [ -n "$upward" ]; then
  echo "Files outside src/app include src/app:"
  echo "$upward"
  exit 1
fi
echo "ok: no file outside src/app includes src/app"
