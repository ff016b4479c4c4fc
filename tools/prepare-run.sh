#!/usr/bin/env bash
# Lays a fresh data directory out in $1 on first start: a copy of data/,
# with the demo data set over it when the build made one.
set -euo pipefail
dir=${1:-run}
top=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$dir" ] && exit 0
mkdir -p "$dir"
cp -R "$top/data/." "$dir/"
if [ -d "$top/build/demo-data" ]; then cp -R "$top/build/demo-data/." "$dir/"; fi
echo "A fresh data directory is in $dir/."
