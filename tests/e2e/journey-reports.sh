#!/usr/bin/env bash
# The report writer on the demo data set: a transaction report of every
# code, two columns from the catalogue, shown in the viewer with its
# grand total; then the file it wrote is there.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

orx_start "$bin"
orx_to_menu
orx_keys Right
orx_wait_for "Report writer"
orx_keys w
orx_wait_for "CHOOSE A LINE"
orx_wait_for "Security report"
orx_keys c F10                       # a transaction report, no grouping
orx_wait_for "All transaction codes"
orx_keys F10
orx_wait_for "Unrealized"            # the catalogue
orx_keys Enter                       # Account at 0
orx_keys Tab Down Enter              # Amount after it
orx_wait_for "Acct Amount"
orx_keys F10
orx_wait_for "Report Writer"
orx_wait_for "Acct Amount"
orx_keys Escape
orx_wait_gone "Report Writer"
orx_wait_for "Report writer"
[ -f "$ORX_TMP/temp.rpt" ] || orx_fail "no temp.rpt written"
grep -q "===========" "$ORX_TMP/temp.rpt" || orx_fail "temp.rpt has no grand total"
cp "$ORX_TMP/temp.rpt" "$ORX_TMP/first.txt"

# The same report into a worksheet ("Also to file" named OUT.WKS): no
# viewer; the spreadsheet, when installed, reads the same amounts.
build=$(cd "$(dirname "$bin")" && pwd)
cp "$build/data/default.wks" "$ORX_TMP/" || orx_fail "no default.wks beside the binary"
orx_keys w
orx_wait_for "CHOOSE A LINE"
orx_keys c s
orx_literal "OUT.WKS     "
orx_keys Enter F10
orx_wait_for "All transaction codes"
orx_keys F10
orx_wait_for "Unrealized"
orx_keys Enter Tab Down Enter
orx_wait_for "Acct Amount"
orx_keys F10
orx_wait_gone "Unrealized"
orx_wait_gone "Working"
wks=$(ls "$ORX_TMP" | grep -ix out.wks) || orx_fail "no OUT.WKS written"
if command -v libreoffice >/dev/null 2>&1; then
  timeout 120 libreoffice -env:UserInstallation="file://$ORX_TMP/profile" --headless \
    --convert-to csv --outdir "$ORX_TMP/csv" "$ORX_TMP/$wks" >/dev/null 2>&1 ||
    orx_fail "libreoffice could not convert $wks"
  csv=$(ls "$ORX_TMP/csv"/*.csv) || orx_fail "no CSV of $wks"
  # The rows' accounts and amounts, as the text report shows them, are
  # the worksheet's label and number cells.
  want=$(awk '$1 ~ /^[A-Z0-9]+$/ && $2 ~ /^-?[0-9]+[.][0-9][0-9]$/ { printf "%s,%g\n", $1, $2 }' \
         "$ORX_TMP/first.txt")
  got=$(tr -d '\r' <"$csv" | awk -F, '$2 != "" { printf "%s,%g\n", $1, $2 }')
  [ -n "$want" ] || orx_fail "no row in the text report"
  [ "$want" = "$got" ] ||
    { diff <(echo "$want") <(echo "$got") | head -5 >&2; orx_fail "the worksheet holds other cells"; }
else
  echo "journey-reports: libreoffice is not installed; the worksheet is not opened"
fi
orx_keys M-q
orx_wait_for "[exit 0]"
