#!/usr/bin/env bash
# Lays a fresh data directory out in $1 on first start: a copy of data/,
# with the demo data set over it when the build made one.
set -euo pipefail
dir=${1:-run}
top=$(cd "$(dirname "$0")/.." && pwd)
# The help text and its index are the program's own, never the user's:
# an existing directory gets the build's copies (the index is generated).
help_files() {
  cp "$top/data/HELP.INF" "$dir/"
  if [ -f "$top/build/data/HELP.IDX" ]; then cp "$top/build/data/HELP.IDX" "$dir/"; fi
}
if [ -d "$dir" ]; then help_files; exit 0; fi
mkdir -p "$dir"
cp -R "$top/data/." "$dir/"
help_files
if [ -d "$top/build/demo-data" ]; then cp -R "$top/build/demo-data/." "$dir/"; fi
echo "A fresh data directory is in $dir/."
