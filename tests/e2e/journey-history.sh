#!/usr/bin/env bash
# The price history on the demo data set: the list of the demo's year of
# history, an entry added for COPFEN from 03/12/90, a day typed in its
# day-by-day window, and the copy from current prices filling its
# 03/16/90 slot and moving its last date on; then the automatic modem
# update of 03/19/90 against the simulated service through Dow Jones
# storing COPFEN's day and moving its last date on again.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"
orx_simservice "$bin"

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "Growth stocks"
orx_keys Enter
orx_wait_for "Transaction entry"

# Prices, historical prices: the option list (all securities), the list.
orx_keys Right Right Right
orx_wait_for "Price information"
orx_keys h
orx_wait_for "All securities"
orx_keys F10
orx_wait_for "HISTORICAL PRICES"
orx_expect "BRAMGW"
orx_expect "ORMJUN"
orx_screen | grep -F "BRAMGW" | grep -qF "03/20/89 03/16/90" || orx_fail "BRAMGW's year is not listed"

# F2: COPFEN from Monday 03/12/90.
orx_keys F2
orx_literal "COPFEN"
orx_keys Enter
orx_wait_for "Copperfen Mining"
orx_keys Enter Enter
orx_literal "03/12/90"
orx_keys Enter F2
sleep 0.3
orx_screen | grep -F "COPFEN" | grep -qF "03/12/90" || orx_fail "the added entry is not listed"

# ALT-H on COPFEN (second in the list): type 03/12/90's values.
orx_keys Home Down M-h
orx_wait_for "COPFEN PRICE HISTORY"
orx_expect "03/12/90"
orx_keys Enter
orx_literal "9.5"
orx_keys Tab
orx_literal "9"
orx_keys Tab
orx_literal "9.25"
orx_keys Tab
orx_literal "70000"
orx_keys Enter
orx_wait_for "70000"
orx_screen | grep -F "03/12/90" | grep -qF "9.25" || orx_fail "the typed day is not shown"
orx_keys Escape
orx_wait_gone "COPFEN PRICE HISTORY"
orx_screen | grep -F "COPFEN" | grep -qF "03/12/90 03/12/90" || orx_fail "the typed day did not move the last date"

# ALT-E, COPY FROM CURRENT PRICES: the two message boxes, then the last
# date is the price date.
orx_keys M-e
orx_wait_for "UPDATE METHOD"
orx_keys Down Down Enter
orx_wait_for "COPYING THE CURRENT PRICES"
orx_keys Enter
orx_wait_for "HAVE BEEN COPIED"
orx_keys Enter
orx_wait_gone "HAVE BEEN COPIED"
orx_screen | grep -F "COPFEN" | grep -qF "03/12/90 03/16/90" || orx_fail "the copy did not fill COPFEN's day"
orx_keys M-h
orx_wait_for "COPFEN PRICE HISTORY"
orx_screen | grep -F "03/16/90" | grep -qF "9.13" || orx_fail "the copied close is not shown"
orx_keys Escape
orx_wait_gone "COPFEN PRICE HISTORY"

# ALT-E, AUTOMATIC MODEM UPDATE: the trading date, the range 03/19/90 to
# 03/19/90 (only COPFEN keeps that day), Dow Jones.  The simulated
# service's COPFEN closed at 8 5/8 on 03/19/90 with 35200 traded.
orx_keys M-e
orx_wait_for "UPDATE METHOD"
orx_keys Down Enter
orx_wait_for "CURRENT TRADING DATE"
orx_keys F10
orx_wait_for "DATE RANGE"
orx_literal "03/19/90"
orx_keys Tab
orx_literal "03/19/90"
orx_keys F10
orx_wait_for "MODEM CONFIGURATION"
orx_keys Enter
orx_wait_for "WARNER"
orx_keys Enter
orx_wait_for "MODEM MONITOR"
# The session's windows can close and open again on the way: its end is
# COPFEN's last date moved on in the list.
orx_wait_for "Copperfen Mining Co       03/12/90 03/19/90" "$ORX_SESSION_TIMEOUT"
orx_wait_gone "MODEM MONITOR"
orx_keys Home Down M-h
orx_wait_for "COPFEN PRICE HISTORY"
orx_screen | grep -F "03/19/90" | grep -F "8.63" | grep -qF "35200" || orx_fail "the downloaded day is not shown"
orx_keys Escape
orx_wait_gone "COPFEN PRICE HISTORY"
orx_keys Escape
orx_wait_for "Historical market index"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
orx_cleanup
echo "journey-history: ok"
