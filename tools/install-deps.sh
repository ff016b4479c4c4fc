#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if missing;
# with "bench", also the two ledger programs the engine benchmark runs
# beside Ormelux on the same holdings; with "office", the spreadsheet the
# worksheet journey opens the report writer's .WKS files in.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libncurses-dev libgtest-dev
          libgmock-dev libbenchmark-dev libpng-dev libchafa-dev libcurl4-openssl-dev libglib2.0-dev tmux)
[ "${1:-}" = "bench" ] && packages+=(hledger ledger)
# The spreadsheet alone, without the suite's recommended extras.
extra=()
[ "${1:-}" = "office" ] && packages+=(libreoffice-calc) && extra+=(--no-install-recommends)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${extra[@]}" "${missing[@]}"
