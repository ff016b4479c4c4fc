#!/usr/bin/env bash
# The charts workspace on the demo data set in a terminal that shows no
# pixels: a price chart of BRAMGW, the calculator over it and back to the
# same picture with the next key acting, the chart moved into a quarter,
# its trend line, a second chart beside it by Shift and a digit, the
# picture printed on LPT1 (the default file LPT1.PRN) as a PNG image of its
# own, W saving it in the report directory, and Esc back to the menu.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"
# The graphics type: EGA (line 6 of KVCONFIG.DAT); a chart printer (line 35).
sed -i '6s/.*/1/; 35s/.*/0/' "$ORX_TMP/KVCONFIG.DAT"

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

# Kind C, closes, BRAMGW over every period of its history.
orx_keys c
wait_picture "kind menu"
orx_keys c c
sleep 0.3
orx_literal "BRAMGW"
orx_keys Enter
sleep 0.3
orx_keys F10
sleep 0.5
wait_picture "the price chart" "BRAMGW Closes"
sleep 0.3
picture=$(orx_screen)

# ALT-C: the calculator on the text screen; Esc: the same picture, no
# window over it, and the next key (6, the chart into a quarter) acts.
orx_keys M-c
orx_wait_for "ESC"
orx_keys Escape
wait_picture "after the calculator" "BRAMGW Closes"
sleep 0.3
[ "$(orx_screen)" = "$picture" ] || {
  diff <(echo "$picture") <(orx_screen) >&2
  orx_fail "the picture after the calculator is not the same"
}
orx_screen | grep -qF "NOT AVAILABLE" && orx_fail "NOT AVAILABLE after the calculator"
orx_keys 6
for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
  [ "$(orx_screen)" != "$picture" ] && break
  sleep 0.1
done
[ "$(orx_screen)" != "$picture" ] || orx_fail "the key after the calculator did nothing"
orx_screen | grep -qF "NOT AVAILABLE" && orx_fail "NOT AVAILABLE for 6"
orx_keys l
sleep 0.3
# Shift+7: a kind D chart of the same security in the top-right quarter.
orx_literal "&"
sleep 0.3
orx_keys d
sleep 0.3
orx_literal "BRAMGW"
orx_keys Enter
sleep 0.3
orx_keys F10
sleep 0.5
wait_picture "the high/low/close chart" "BRAMGW High/Low/Close"
# Each P: a PNG of its own beside LPT1.PRN.
orx_keys p
sleep 0.5
orx_keys p
for n in 001 002; do
  prn="$ORX_TMP/LPT1-$n.png"
  for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
    [ -s "$prn" ] && [ "$(tail -c 8 "$prn" | od -An -tx1 | tr -d ' \n')" = "49454e44ae426082" ] && break
    sleep 0.1
  done
  [ "$(head -c 4 "$prn" 2>/dev/null | od -An -tx1 | tr -d ' ')" = "89504e47" ] ||
    orx_fail "LPT1-$n.png holds no PNG picture"
  [ "$(tail -c 8 "$prn" | od -An -tx1 | tr -d ' \n')" = "49454e44ae426082" ] ||
    orx_fail "the PNG picture of LPT1-$n.png does not end"
done
[ -e "$ORX_TMP/LPT1.PRN" ] && orx_fail "pictures appended to LPT1.PRN"

# W: the picture in the report directory, and the message says where.
orx_keys w
wait_picture "the saved picture's message" "CHART001.PNG"
saved=$(find "$ORX_TMP" -iname chart001.png | head -1)
[ -n "$saved" ] || orx_fail "W saved no CHART001.PNG"
[ "$(head -c 4 "$saved" | od -An -tx1 | tr -d ' ')" = "89504e47" ] || orx_fail "CHART001.PNG is no PNG"
orx_keys Enter
sleep 0.3

orx_keys Escape
orx_wait_for "Chart of portfolio value"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
orx_cleanup
echo "journey-workspace: ok"
