#!/usr/bin/env bash
# Prices on the demo data set: " Action " and " Price " lit at start-up by
# the demo alerts; the crossed alert deleted on ALT-A puts " Price " out; a
# price typed on the price-information screen beyond the other alert's
# range lights it again; F9 over the security list shows the typed price;
# ALT-L loads the demo hot list.  The price and the alerts are read back
# from the files at the end.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

top() { orx_screen | head -1; }

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "Growth stocks"
orx_keys Enter                       # GROW made current
orx_wait_for "Transaction entry"
orx_keys F8
orx_wait_for "PORTFOLIO: GROW"
orx_wait_for "Brambleton Gearworks"
orx_wait_for "Action Price"          # both indicators lit by the demo alerts

# ALT-A: the second alert (LARKSP, crossed) deleted.
orx_keys M-a
orx_wait_for "PRICE ALERTS"
orx_expect "Larkspire above"
orx_keys Down M-d
orx_wait_gone "Larkspire above"
orx_keys Escape
orx_wait_gone "PRICE ALERTS"
for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
  top | grep -qF "Action" && ! top | grep -qF "Price" && break
  sleep 0.1
done
top | grep -qF "Action" || orx_fail "the due alert no longer lights Action"
top | grep -qF "Price" && orx_fail "Price still lit without the crossed alert"

orx_keys Escape
orx_wait_for "Transaction entry"

# Prices, price information: all securities, BRAMGW (the fourth) to 46.
orx_keys Right Right Right
orx_wait_for "Price information"
orx_keys p
orx_wait_for "All securities"
orx_keys F10
orx_wait_for "BRAMGW"
orx_keys Down Down Down F2 M-b
orx_literal "46"
orx_keys Enter M-b
orx_literal "46.5"
orx_keys F2
orx_wait_for "High:       46.50"
orx_keys Escape
orx_wait_for "Historical market index"

# F9 over the security list: BRAMGW made current, its price as typed; the
# top line shows the alert the typed price crossed.
orx_keys F8
orx_wait_for "Brambleton Gearworks"
orx_wait_for "Action Price"          # the typed price crossed the other alert
orx_keys Down Down Down Enter
orx_wait_for "Historical market index"
orx_keys F8
orx_wait_for "Brambleton Gearworks"
orx_keys F9
orx_wait_for "PRICE INFORMATION"
orx_expect "Last: 46.00"
orx_keys Escape
orx_wait_gone "PRICE INFORMATION"

# ALT-L over the list: the ENERGY hot list selects its three securities.
orx_keys M-l
orx_wait_for "LOAD HOT LIST"
orx_expect "ENERGY"
orx_keys Tab Enter Enter
orx_wait_gone "LOAD HOT LIST"
orx_keys Escape
orx_wait_for "Historical market index"
orx_keys F8
orx_wait_for "Brambleton Gearworks"
orx_screen | grep -F "BRAMGW" | grep -qF "NO" || orx_fail "BRAMGW still included after the hot list"
orx_screen | grep -F "COPFEN" | grep -qF "YES" || orx_fail "COPFEN not included by the hot list"
orx_keys Escape
orx_wait_for "Historical market index"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"

# On file: the typed price is BRAMGW's current one; the deleted alert is gone.
"$(dirname "$bin")/orx-export" "$ORX_TMP" >"$ORX_TMP/journal.txt" || orx_fail "orx-export failed"
grep -F '"BRAMGW"' "$ORX_TMP/journal.txt" | tail -1 | grep -qF '$46.00' ||
  orx_fail "BRAMGW's current price on file: $(grep -F '"BRAMGW"' "$ORX_TMP/journal.txt" | tail -1)"
grep -qF "Larkspire above" "$ORX_TMP/alert.dat" && orx_fail "the deleted alert is still in alert.dat"
grep -qF "Review the retirement plan" "$ORX_TMP/alert.dat" || orx_fail "the other alert is gone from alert.dat"
orx_cleanup
echo "journey-prices: ok"
