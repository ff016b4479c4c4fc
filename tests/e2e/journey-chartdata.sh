#!/usr/bin/env bash
# Setting up charts on the demo data set in a terminal that shows no
# pixels, every text of the pictures read as text: the kind menu, the composition settings window with the
# portfolio list in text mode between two pictures and F2 saving
# gswindow.dat, a price chart of BRAMGW from its history over every
# period, and the quick charts of the current portfolio; a refused
# chart brings the menu back, a built one the workspace, which Esc
# leaves.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"
# The graphics type: EGA (line 6 of KVCONFIG.DAT).
sed -i '6s/.*/1/' "$ORX_TMP/KVCONFIG.DAT"

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "Growth stocks"
orx_keys Enter
orx_wait_for "Transaction entry"
orx_keys Right Right
orx_wait_for "Chart of portfolio value"
sleep 0.3

# The workspace's picture: its top line as text, the menu gone; with a
# text of the picture when one is given.
wait_picture() {
  local i
  for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
    if orx_screen | grep -qF "Graphs/Charts" && ! orx_screen | grep -qF "Chart of portfolio value" &&
      { [ -z "${2:-}" ] || orx_screen | grep -qF -- "$2"; }; then return 0; fi
    sleep 0.1
  done
  orx_fail "no picture: $1${2:+ (\"$2\")}"
}
wait_menu() {
  local i
  for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
    if orx_screen | grep -qF "Chart of portfolio value"; then return 0; fi
    sleep 0.1
  done
  orx_fail "the menu did not come back: $1"
}

# The kind menu, kind A: the composition settings; B lists the portfolios
# on the text screen, Esc brings the picture back.
orx_keys c
wait_picture "kind menu" "CHART KIND"
wait_picture "kind menu" "C  Price chart of one security"
orx_keys a
sleep 0.3
orx_keys b
orx_wait_for "Income and bonds"
orx_keys Escape
sleep 0.5
wait_picture "settings window after the list"
orx_keys h F2
sleep 0.3
gs=$(find "$ORX_TMP" -maxdepth 1 -iname gswindow.dat | head -1)
[ -n "$gs" ] || orx_fail "F2 wrote no gswindow.dat"
[ "$(head -4 "$gs" | tr '\n' ' ')" = "1 0 0 1 " ] || orx_fail "gswindow.dat: $(cat "$gs")"
orx_keys Escape   # the settings cancelled: the kind menu again
sleep 0.5

# Kind C, closes, BRAMGW over every period of its history.
orx_keys c c
sleep 0.3
orx_literal "BRAMGW"
orx_keys Enter
sleep 0.3
orx_keys F10
sleep 0.5
wait_picture "the price chart in the workspace" "BRAMGW Closes"
wait_picture "the price chart's legend" "BRAMGW  Brambleton Gearworks Inc"
wait_picture "the price chart's time axis" "1990"
orx_screen | grep -qE '^ *[0-9]+ ' || orx_fail "no value label"
orx_keys Escape
wait_menu "after the price chart"

# The chart of the current portfolio's value: parts of a whole, which
# the short position of TIDWKE (a value below zero) refuses with a
# message; its cost and value as bars take any sign.
orx_keys v
wait_picture "the refusal's message" "TIDWKE is not above zero"
orx_keys Enter
wait_menu "after the refused chart"
sleep 0.3
orx_keys o
sleep 0.5
wait_picture "the chart of cost and value in the workspace"
orx_keys Escape
wait_menu "after the chart of cost and value"

orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
orx_cleanup
echo "journey-chartdata: ok"
