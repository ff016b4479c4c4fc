#!/usr/bin/env bash
# The transaction import on the demo data set: IMPORT.TXT into GROW with
# the cash to HRB1; the notice counts three rows posted and the sale
# skipped; the three lots and their cash are on file, and orx-check finds
# the data set consistent afterwards.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "Growth stocks"
orx_keys Enter                       # GROW made current
orx_wait_for "Import transactions"
orx_keys i
orx_wait_for "Account code"
orx_literal IMPORT.TXT; orx_keys Tab
orx_literal XX; orx_keys F10         # no such account: the form stays
orx_wait_for "names no brokerage account"
orx_keys Space
orx_keys BSpace BSpace; orx_literal HRB1; orx_keys F10
orx_wait_for "Rows posted: 3   Rows skipped: 1"
orx_expect "First skipped: row 4"
orx_keys Space
orx_wait_for "Splits and stock dividends"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"

"$(dirname "$bin")/orx-check" "$ORX_TMP" > "$ORX_TMP/check.out" ||
  orx_fail "orx-check: $(cat "$ORX_TMP/check.out")"
# The three rows on file as GROW's new lots, each with its cash in HRB1.
orx_export "$bin"
for row in "LARKSP,S,.*,B,B,03/19/90,100,33.75," "COPFEN,S,.*,B,B,03/19/90,500,9.125," \
           "OSTWCH,S,.*,B,B,03/20/90,50,54,"; do
  grep -q "^GROW,$row" "$ORX_TMP/csv/lots.csv" || orx_fail "no lot $row in lots.csv"
done
[ "$(grep -c '^HRB1,.*,GROW,\(LARKSP\|COPFEN\|OSTWCH\),S,,B,03/[12][09]/90,' "$ORX_TMP/csv/cash.csv")" = 3 ] ||
  orx_fail "HRB1 does not hold the three purchases"
