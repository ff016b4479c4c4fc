#!/usr/bin/env bash
# The Portfolio menu's items on the demo data set, each read back from the
# files: a 2-for-1 split of BRAMGW in every portfolio (its lot doubled at
# half the price), a deposit typed into HRB1's cash register, a sale's
# price changed in the transaction history (its adjustment posted to the
# cash), the getting-started help, and Quit from the menu; then orx-check.
# (Transaction entry, Import and Year end have journeys of their own.)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"

orx_demo_to_menu "$bin" current   # GROW

# GROW's BRAMGW: the portfolio list, then the security list from its top.
to_bramgw() {
  orx_wait_for "CODE NAME"
  orx_keys Enter
  orx_wait_for "Brambleton Gearworks"
  orx_keys Home Down Down Down Enter
}

# Splits and stock dividends: new count 2, old count 1, all portfolios.
orx_keys s
to_bramgw
orx_wait_for "SPLITS AND STOCK DIVIDENDS"
orx_keys Enter Enter
orx_literal 2
orx_keys Enter
orx_wait_for "21.1875"                # the new price of the preview
orx_keys F2
orx_wait_for "CHOOSE A LINE"
orx_wait_for "A  All portfolios"
orx_keys F10
orx_wait_for "Applied to 4 portfolios"
orx_keys Enter
orx_wait_for "SYMBOL  TYPE NAME"
orx_keys Escape
orx_wait_for "CODE NAME"
orx_keys Escape
orx_wait_for "Brokerage accounts and cash"

# Brokerage accounts and cash: HRB1's register, a deposit added.
orx_keys a
orx_wait_for "CODE  INCL"
orx_keys Enter
orx_wait_for "CASH REGISTER  HRB1"
orx_keys F2 Enter Enter Enter
orx_literal X
orx_keys Enter Enter
orx_literal "JOURNEY DEPOSIT"
orx_keys Enter
orx_literal "1234.56"
orx_keys F2
orx_keys End
orx_wait_for "JOURNEY DEPOSIT         1234.56"
orx_keys Escape
orx_wait_for "CODE  INCL"
orx_keys Escape
orx_wait_for "Transaction history"

# Transaction history: the sale of 01/18/90 from the first lot at 42.
orx_keys h
to_bramgw
orx_wait_for "TRANSACTION HISTORY"
orx_keys Down F3
orx_wait_for "01/18/90           50       41.00    20.00      2030.00 HRB1"
orx_keys Tab Tab M-b
orx_literal 42
orx_keys Tab Tab M-b
orx_literal 2080
orx_keys F2
orx_wait_for "01/18/90           50       42.00    20.00      2080.00"
orx_keys Escape
orx_wait_for "SYMBOL  TYPE NAME"
orx_keys Escape
orx_wait_for "CODE NAME"
orx_keys Escape
orx_wait_for "Getting started"

# Getting started: its help topic, then Quit from the menu.
orx_keys g
orx_wait_for "HELP INFO"
orx_keys Escape
orx_wait_gone "HELP INFO"
orx_keys q
orx_wait_for "[exit 0] [tty same]"

orx_export "$bin"
lots="$ORX_TMP/csv/lots.csv" cash="$ORX_TMP/csv/cash.csv"
# The split: GROW's first BRAMGW lot holds 300 at 15.75 (it held 150 at 31.50).
grep -q "^GROW,BRAMGW,S,4,4,B,B,02/06/89,300,15.75," "$lots" ||
  orx_fail "the split did not double GROW's BRAMGW lot: $(grep '^GROW,BRAMGW' "$lots")"
# The deposit, and the adjustment of the changed sale (2080 - 2030).
grep -q "^HRB1,[0-9]*,,,,,X,[0-9/]*,JOURNEY DEPOSIT,1234.56," "$cash" || orx_fail "no deposit in cash.csv"
grep -q "^GROW,BRAMGW,S,21,4,S,B,02/06/89,50,31.5,13.75,1588.75,491.25,01/18/90,50,42,20,2080," "$lots" ||
  orx_fail "the changed sale is not on file: $(grep '^GROW,BRAMGW,S,21' "$lots")"
grep -q "^HRB1,[0-9]*,GROW,BRAMGW,S,,S,[0-9/]*,ADJUSTMENT,50," "$cash" || orx_fail "no adjustment of 50 in cash.csv"
orx_check "$bin"
echo "journey-menu-portfolio: ok"
