#!/usr/bin/env bash
# Runs every journey of tests/e2e/ against the binary given: each journey is
# a script that drives the real program in tmux at 80x25.
set -uo pipefail
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
fail=0
shopt -s nullglob
for j in "$here"/journey-*.sh; do
  if bash "$j" "$bin"; then echo "PASS $(basename "$j")"; else echo "FAIL $(basename "$j")"; fail=1; fi
done
exit $fail
