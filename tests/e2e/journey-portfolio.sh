#!/usr/bin/env bash
# A first portfolio on a fresh copy of data/: added in the portfolio list
# that start-up shows and made current, then a security added in the
# security list (F8 from the menu), both found on disk, and Alt-Q.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_fresh_data "$bin"

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "YR-END"
orx_keys F2                          # the form of a new portfolio
orx_wait_for "Year end (mm/dd)"
orx_literal "MAIN"
orx_keys Tab
orx_literal "MY MONEY"
orx_keys F2
orx_wait_for "MY MONEY"
orx_keys Enter                       # made current: the list closes
orx_wait_for "Transaction entry"

orx_keys F8                          # the top line names the current portfolio
orx_wait_for "SYMBOL"
orx_wait_for "PORTFOLIO: MAIN"
orx_keys F2
orx_wait_for "TYPE LIST"
orx_literal "IBM"
orx_keys Tab Tab
orx_literal "BIG BLUE"
orx_keys F2
orx_wait_for "BIG BLUE"
orx_keys Escape
orx_wait_for "Transaction entry"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"

[ -f "$ORX_TMP/MAIN.sym" ] || orx_fail "no MAIN.sym"
[ -f "$ORX_TMP/MAIN.typ" ] || orx_fail "no MAIN.typ"
grep -q "MAIN" "$ORX_TMP/port.inf" || orx_fail "MAIN is not in port.inf"
grep -q "BIG BLUE" "$ORX_TMP/symbol.dat" || orx_fail "IBM is not in symbol.dat"
exit 0
