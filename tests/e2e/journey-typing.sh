#!/usr/bin/env bash
# Typing into the entry line of BRAMGW on the demo data set: an impossible
# date is refused with a message and typed again, and so is a negative
# price; a quantity, a price and a commission typed over what the fields
# show replace it (50 over the current price is 50, 10 over 0.00 is 10),
# and the lot is posted at 50.
# A sale's price changed in the history gives its new amount and the
# adjustment.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

# From a holding's screen back through its lists to the menu.
back_to_menu() {
  orx_keys Escape
  orx_wait_for "SYMBOL  TYPE NAME"
  orx_keys Escape
  orx_wait_for "CODE NAME              TYPE"
  orx_keys Escape
  orx_wait_for "Splits and stock dividends"
}

orx_start "$bin"
orx_to_menu current
orx_keys Enter
orx_wait_for "Income and bonds"
orx_keys Enter
orx_wait_for "Brambleton Gearworks"
orx_keys Down Down Down Enter
orx_wait_for "Long      150.00"

# February has no 30th: refused, and the date is typed again.
orx_keys Tab; orx_literal "02/30/26"; orx_keys Tab
orx_wait_for "not a real date"
orx_keys Space
orx_wait_gone "not a real date"
orx_literal "01/04/27"; orx_keys Tab

# A negative price is refused before the account window, naming the price.
orx_literal 100; orx_keys Tab; orx_hex 2d 35; orx_keys Tab F2   # "-5"
orx_wait_for "The price cannot be below zero"
orx_keys Space
orx_wait_gone "The price cannot be below zero"
orx_expect ! "Account code:"

orx_keys Tab; orx_literal 50; orx_keys Tab; orx_literal 10; orx_keys Tab
orx_wait_for "B  01/04/27          100       50.00    10.00 5010.00"
orx_keys F2
orx_wait_for "Account code:"
orx_literal HRB1; orx_keys F2
orx_wait_for "Long      250.00"
orx_expect "B  01/04/27          100       50.00    10.00      5010.00"
back_to_menu

# The history: the sale of 01/18/90 (50 at 41, commission 20) changed to
# 42, typed over: its amount follows, 2030 becomes 2080.
orx_keys h
orx_wait_for "Income and bonds"
orx_keys Enter
orx_wait_for "Brambleton Gearworks"
orx_keys Home Down Down Down Enter   # BRAMGW
orx_wait_for "TRANSACTION HISTORY"
orx_wait_for "S  01/18/90           50       41.00    20.00      2030.00"
orx_keys Down F3
orx_keys Tab Tab; orx_literal 42; orx_keys F2
orx_wait_for "S  01/18/90           50       42.00    20.00      2080.00"
back_to_menu
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"

# The adjustment of 50 is in HRB1's register.
mkdir -p "$ORX_TMP/.csv"
"$(dirname "$bin")/orx-export" --csv "$ORX_TMP" "$ORX_TMP/.csv" || orx_fail "orx-export"
grep -q '^HRB1,.*,BRAMGW,.*,S,[0-9/]*,ADJUSTMENT,50,' "$ORX_TMP/.csv/cash.csv" ||
  orx_fail "no adjustment of 50: $(grep ADJUSTMENT "$ORX_TMP/.csv/cash.csv")"

"$(dirname "$bin")/orx-check" "$ORX_TMP" > "$ORX_TMP/check.out" ||
  orx_fail "orx-check: $(cat "$ORX_TMP/check.out")"
