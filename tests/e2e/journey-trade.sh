#!/usr/bin/env bash
# A trade on the demo data set: 100 BRAMGW bought into GROW, 50 of them sold
# choosing that lot, the realized gain shown, the cash register of HRB1
# opened; after a restart the holding shows both, and orx-check finds the
# data set consistent.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

# Start-up, GROW made current, then Transaction entry on GROW's BRAMGW.
to_bramgw() {
  orx_wait_for "O R M E L U X"
  orx_keys Enter
  orx_wait_for "space bar for help"
  orx_keys Enter
  orx_wait_for "Growth stocks"
  orx_keys Enter
  orx_wait_for "Transaction entry"
  orx_keys Enter                     # Transaction entry: the portfolio list
  orx_wait_for "Income and bonds"
  orx_keys Enter                     # GROW: its securities
  orx_wait_for "Brambleton Gearworks"
  orx_keys Down Down Down Enter      # BRAMGW
  orx_wait_for "BRAMGW  S  Brambleton Gearworks Inc"
}

orx_start "$bin"
to_bramgw
orx_wait_for "Long      150.00"

# B, today, 100 at 45: quantity and price typed over what the line holds.
orx_keys Tab Tab M-b; orx_literal 100; orx_keys Tab M-b; orx_literal 45; orx_keys Tab
orx_wait_for "4500.00"
orx_keys F2
orx_wait_for "Account code:"
orx_literal HRB1; orx_keys F2
orx_wait_for "Long      250.00"

# S, 50 at 48 from the new lot: marked in the lot window.
orx_literal S; orx_keys Tab Tab M-b; orx_literal 50; orx_keys Tab M-b; orx_literal 48; orx_keys Tab
orx_wait_for "2400.00"
orx_keys F2
orx_wait_for "MARK / UNMARK"
orx_keys Down Enter
orx_wait_for " *  B"
orx_expect "Marked       100.00  of        50.00 to close"
orx_keys F2
orx_wait_for "Account code:"
orx_literal HRB1; orx_keys F2
orx_wait_for "Realized Gain:     150.00"
orx_keys Space
orx_wait_for "Long      200.00"

# The cash register of HRB1 (menu 0, Brokerage accounts and cash).
orx_keys Escape
orx_wait_for "SYMBOL  TYPE NAME"       # the security list
orx_keys Escape
orx_wait_for "CODE NAME              TYPE"  # the portfolio list
orx_keys Escape
orx_wait_for "Splits and stock dividends"  # the menu
orx_keys a
orx_wait_for "QMS2"
orx_keys Enter
orx_wait_for "CASH REGISTER  HRB1"
orx_expect "DEPOSIT"
orx_keys Escape
orx_wait_for "CODE  INCL"               # the account list
orx_keys Escape
orx_wait_for "Splits and stock dividends"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"

# A restart finds the trade: 150 of the old lot and 50 of the new.
orx_start "$bin"
to_bramgw
orx_wait_for "Long      200.00"
orx_expect "45.00     0.00      2250.00"
orx_keys Escape
orx_wait_for "SYMBOL  TYPE NAME"
orx_keys Escape
orx_wait_for "CODE NAME              TYPE"
orx_keys Escape
orx_wait_for "Splits and stock dividends"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"

"$(dirname "$bin")/orx-check" "$ORX_TMP" > "$ORX_TMP/check.out" ||
  orx_fail "orx-check: $(cat "$ORX_TMP/check.out")"
