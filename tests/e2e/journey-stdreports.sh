#!/usr/bin/env bash
# The standard reports on the demo data set: holdings by portfolio through
# its option list to the viewer, a portfolio's label and the grand total
# in the file it wrote; then holdings by security; then the transactions
# from a blank start date.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

orx_start "$bin"
orx_to_menu
orx_keys Right
orx_wait_for "Holdings by portfolio"
orx_keys p
orx_wait_for "CHOOSE A LINE"
orx_wait_for "All portfolios"
orx_keys F10
orx_wait_for "HOLDINGS BY PORTFOLIO"
orx_wait_for "Portfolio: GROW"
orx_keys Escape
orx_wait_gone "HOLDINGS BY PORTFOLIO"
[ -f "$ORX_TMP/temp.rpt" ] || orx_fail "no temp.rpt written"
grep -q "^Portfolio: RISK" "$ORX_TMP/temp.rpt" || orx_fail "temp.rpt has no label of RISK"
grep -q "===========" "$ORX_TMP/temp.rpt" || orx_fail "temp.rpt has no grand total"

orx_wait_for "Holdings by security"
orx_keys h
orx_wait_for "CHOOSE A LINE"
orx_keys F10
orx_wait_for "HOLDINGS BY SECURITY"
orx_wait_for "Security: Brambleton Gearworks Inc"
orx_keys Escape
orx_wait_gone "HOLDINGS BY SECURITY"
grep -q "^Last price: 42.38" "$ORX_TMP/temp.rpt" || orx_fail "no price line in temp.rpt"

# Transactions over a range whose start is left blank: every record of the
# demo set, the earliest of 1988 included.
orx_wait_for "Transactions"
orx_keys t
orx_wait_for "CHOOSE A LINE"
orx_keys i
orx_keys Enter
orx_keys Enter
orx_wait_for "From  earliest to"
orx_keys F10
orx_wait_for "TRANSACTIONS BY ACCOUNT"
orx_wait_for "From earliest to"
orx_keys Escape
orx_wait_gone "TRANSACTIONS BY ACCOUNT"
rows=$(grep -cE "^[0-9]{2}/[0-9]{2}/[0-9]{2} " "$ORX_TMP/temp.rpt")
[ "$rows" -eq 34 ] || orx_fail "temp.rpt lists $rows transactions, not the demo set's 34"
grep -q "^07/01/88 " "$ORX_TMP/temp.rpt" || orx_fail "temp.rpt lacks the earliest record, 07/01/88"
orx_keys M-q
orx_wait_for "[exit 0]"
