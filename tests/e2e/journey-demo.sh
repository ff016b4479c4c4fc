#!/usr/bin/env bash
# The demo data set as `make run` lays it out: start-up's portfolio list
# shows the demo portfolios, one is made current, the security list shows
# the demo securities, and Alt-Q leaves the files as they were.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"
sum_before=$(cd "$ORX_TMP" && cat port.inf symbol.dat symbol.inf | md5sum)

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "Growth stocks"
orx_expect "Retirement account"
orx_keys Enter                       # the first portfolio made current
orx_wait_for "Transaction entry"
orx_keys F8
orx_wait_for "PORTFOLIO: GROW"
orx_wait_for "Brambleton Gearworks"
orx_keys Escape
orx_wait_for "Transaction entry"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"

[ "$(cd "$ORX_TMP" && cat port.inf symbol.dat symbol.inf | md5sum)" = "$sum_before" ] ||
  orx_fail "looking at the demo data changed its master files"
