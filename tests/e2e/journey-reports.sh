#!/usr/bin/env bash
# The report writer on the demo data set: a transaction report of every
# code, two columns from the catalogue, shown in the viewer with its
# grand total; then the file it wrote is there.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "YR-END"
orx_keys Escape
orx_wait_for "Transaction entry"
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
orx_keys M-q
orx_wait_for "[exit 0]"
