#!/usr/bin/env bash
# A worksheet the report writer's cells make, opened by a real spreadsheet:
# converted to CSV, its cells are the label, a negative number, 0.5, 2 and
# 4 exactly, and dates shown as dates, whichever date display order the
# report showed them in.  Skipped (and passed) when LibreOffice
# is not installed: tools/install-deps.sh office installs it.
set -uo pipefail
export LC_ALL=C.UTF-8
bin=$(cd "$(dirname "$1")" && pwd)
build=$bin
sample="$build/tests/reports/write_sample_wks"
template="$build/data/default.wks"
if ! command -v libreoffice >/dev/null 2>&1; then
  echo "SKIP journey-worksheet: libreoffice is not installed (tools/install-deps.sh office)"
  exit 0
fi
[ -x "$sample" ] || { echo "FAIL: no $sample"; exit 1; }
[ -f "$template" ] || { echo "FAIL: no $template"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/orx-wks.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The same cells with the dates shown in each display order: the date
# cells come from the stored dates, so every order reads the same.
for order in 0 1 2; do
  rm -f "$tmp/SAMPLE.WKS" "$tmp/SAMPLE.csv"
  "$sample" "$template" "$tmp/SAMPLE.WKS" "$order" || { echo "FAIL: the sample was not written"; exit 1; }
  # A profile of its own, so a running office or a first-start dialog cannot interfere.
  if ! timeout 120 libreoffice -env:UserInstallation="file://$tmp/profile" --headless \
       --convert-to csv --outdir "$tmp" "$tmp/SAMPLE.WKS" >"$tmp/convert.log" 2>&1; then
    echo "FAIL: libreoffice could not convert the worksheet"; cat "$tmp/convert.log"; exit 1
  fi
  [ -f "$tmp/SAMPLE.csv" ] || { echo "FAIL: no CSV"; cat "$tmp/convert.log"; exit 1; }
  got=$(tr -d '\r' <"$tmp/SAMPLE.csv")
  # Labels keep their column's width; the dates are dates (of 1988 and 2026).
  want='ABC    ,-1234.5,01/31/1988
0.5,2,4
N/A  ,03/01/2026,'
  if [ "$got" != "$want" ]; then
    echo "FAIL: the spreadsheet read other cells (date order $order)"
    echo "--- want"; echo "$want"; echo "--- got"; echo "$got"
    exit 1
  fi
done
