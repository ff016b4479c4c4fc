#!/usr/bin/env bash
# On line, against the simulated service over the built-in TCP modem: the
# automatic price update of every demo security through Dow Jones shows
# the service's news, then the review list with the new prices, and the
# holdings are revalued at them; quick quotes for three rows with the
# middle one left blank ask for all three and show a blank row between.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"
ORX_TIMEOUT=${ORX_TIMEOUT:-10}
session_timeout=120   # a whole session: the modem's own pace, in real time

sim="$(dirname "$bin")/tools/orx-simservice"
[ -x "$sim" ] || orx_fail "no simulated service at $sim"
port=$(( 20000 + RANDOM % 30000 ))
sed -i "s/127\.0\.0\.1:7300/127.0.0.1:$port/" "$ORX_TMP/MODEM.DAT"
"$sim" --port "$port" --idle-exit 300 --news "MARKETS OPEN HIGHER" >"$ORX_TMP/sim.log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; orx_cleanup' EXIT

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "Growth stocks"
orx_keys Enter                       # GROW made current
orx_wait_for "Transaction entry"

# The holdings at the demo prices: 150 BRAMGW at 42 3/8.
orx_keys S-F8
orx_wait_for "HOLDINGS OF THIS PORTFOLIO"
orx_expect "6356.25"
orx_keys Escape
orx_wait_gone "HOLDINGS OF THIS PORTFOLIO"

# Prices, automatic price update: the trading date, all securities, Dow Jones.
orx_keys Right Right Right
orx_wait_for "Automatic price update"
orx_keys u
orx_wait_for "CURRENT TRADING DATE"
trading=$(orx_screen | grep -oE "DATE  [0-9]{2}/[0-9]{2}/[0-9]{2}" | head -1 | cut -c7-)
[ -n "$trading" ] || orx_fail "no trading date shown"
orx_keys F10
orx_wait_for "All securities"
orx_keys F10
orx_wait_for "MODEM CONFIGURATION"
orx_keys Enter
orx_wait_for "WARNER"
orx_keys Enter
orx_wait_for "MODEM MONITOR"
orx_wait_for "DOWNLOAD NEWS & ERRORS" "$session_timeout"
orx_expect "***NEWS: MARKETS OPEN HIGHER"
orx_keys Escape
orx_wait_gone "DOWNLOAD NEWS & ERRORS"
# The review list: the simulated service's prices, dated the trading date.
orx_wait_for "SECURITY NAME"
orx_screen | grep -E "BRAMGW +S +Brambleton Gearworks +43\.13 +201500 $trading" >/dev/null ||
  orx_fail "the review list does not show BRAMGW's new price"
orx_expect "Ashcombe Unit Trust         9.86"
orx_keys Escape
orx_wait_gone "SECURITY NAME"

# Revalued: 150 at 43 1/8, 600 COPFEN at 9 3/8.
orx_wait_for "Automatic price update"   # back in the menu
orx_holdings_show "6468.75" "5625.00"

# On file: BRAMGW's current price is the service's.
orx_current_price_is "$bin" BRAMGW '$43.125'

# Quick quotes: BRAMGW, a blank row, PENGRO as a fund.
orx_wait_for "Quick quotes"
orx_keys q
orx_wait_for "Download New Quotes"
orx_keys Enter
orx_wait_for "<F10> CONTINUE"
orx_literal "BRAMGW"
orx_keys Tab Tab
orx_literal "ZZZ"
orx_keys Tab Tab
orx_literal "PENGRO"
orx_keys Tab
orx_literal "M"
orx_keys Tab Up Up Up Up M-b     # back to the second row's symbol: blanked
orx_keys F10
orx_wait_for "MODEM CONFIGURATION"
orx_keys Enter
orx_wait_for "WARNER"
orx_keys Enter
orx_wait_for "MODEM MONITOR"
orx_wait_for "DOWNLOAD NEWS & ERRORS" "$session_timeout"
orx_keys Escape
orx_wait_for "PRICE INFORMATION"
rows=$(orx_screen | sed -n '7,9p')
echo "$rows" | sed -n 1p | grep -qE "BRAMGW +S .* 43\.13 +201500" || orx_fail "first row is not BRAMGW's quote"
echo "$rows" | sed -n 2p | grep -qE "[0-9]|│ *[A-Z]{2,}" && orx_fail "the second row is not blank"
echo "$rows" | sed -n 3p | grep -qE "PENGRO +M .* 14\.71" || orx_fail "third row is not PENGRO's quote"
orx_keys Escape
orx_wait_gone "PRICE INFORMATION"
exit 0
