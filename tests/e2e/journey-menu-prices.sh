#!/usr/bin/env bash
# The Prices menu's items that have no journey of their own, on the demo
# data set: a day of the market index typed in its history (read back
# from the data set's prices), and an interactive on-line session with
# the simulated service through Dow Jones whose received text is captured
# to a file (JOURNEY.KV2) while a quote is asked for by hand.
# (Price information, the automatic update, quick quotes and the
# historical prices have journeys of their own.)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"
orx_simservice "$bin"

orx_start "$bin"
orx_to_menu current                  # GROW
orx_keys Right Right Right
orx_wait_for "Historical market index"

# Historical market index: ORMJUN's 03/15/90 typed over.
orx_keys m
orx_wait_for "CHOOSE A LINE"
orx_keys F10
orx_wait_for "HISTORICAL PRICES INDEX"
orx_keys M-h
orx_wait_for "ORMJUN PRICE HISTORY"
orx_keys Up
orx_wait_for "03/15/90"
orx_keys Enter M-b
orx_literal 5.5
orx_keys Tab M-b
orx_literal 5
orx_keys Tab M-b
orx_literal 5.25
orx_keys Tab M-b
orx_literal 990
orx_keys Enter
orx_wait_for "│03/15/90│       5.50│       5.00│       5.25│        990│"
orx_keys Escape
orx_wait_gone "ORMJUN PRICE HISTORY"
orx_keys Escape
orx_wait_for "On-line session"

# On-line session: Dow Jones, the capture to JOURNEY.KV2 around a quote.
orx_keys o
orx_wait_for "ON-LINE SERVICE"
orx_keys Enter
orx_wait_for "WARNER"
orx_keys Enter
orx_wait_for "ENTER QUERY" "$ORX_SESSION_TIMEOUT"
orx_wait_for "<ALT-R> START DOWNLOAD"
orx_keys M-r
orx_wait_for "Save file name:"
orx_literal JOURNEY
orx_keys Enter
orx_wait_for "<ALT-R> STOP DOWNLOAD"
orx_literal "//CQE"
orx_keys Enter
orx_wait_for "CURRENT QUOTES - ENTER QUERY"
orx_literal ",BRAMGW"
orx_keys Enter
orx_wait_for "201500"
orx_keys M-z
orx_wait_for "On-line session          <O>" "$ORX_SESSION_TIMEOUT"

orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
kv2=$(ls "$ORX_TMP" | grep -ix journey.kv2) || orx_fail "no JOURNEY.KV2 captured"
grep -qE "^BRAMGW +43\.125 .* 201500$" "$ORX_TMP/$kv2" || orx_fail "the quote is not in $kv2: $(cat "$ORX_TMP/$kv2")"
grep -q "CURRENT QUOTES - ENTER QUERY" "$ORX_TMP/$kv2" || orx_fail "$kv2 lacks the service's prompt"
"$(dirname "$bin")/orx-export" "$ORX_TMP" >"$ORX_TMP/journal.txt" || orx_fail "orx-export failed"
grep -qF 'P 1990-03-15 "ORMJUN" $525.00' "$ORX_TMP/journal.txt" ||
  orx_fail "the index's typed day is not on file: $(grep ORMJUN "$ORX_TMP/journal.txt" | tail -3)"
orx_check "$bin"
echo "journey-menu-prices: ok"
