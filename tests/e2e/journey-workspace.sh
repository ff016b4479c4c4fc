#!/usr/bin/env bash
# The charts workspace on the demo data set in a terminal that shows no
# pixels: a price chart of BRAMGW moved into a quarter, its trend line, a
# second chart beside it by Shift and a digit, the picture printed on LPT1
# (the default file LPT1.PRN) as a PNG image, and Esc back to the menu.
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

has_symbols() { orx_screen | grep -q '[▀▄█▌▐]'; }
wait_picture() {
  local i
  for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
    if has_symbols && ! orx_screen | grep -qF "Chart of portfolio value"; then return 0; fi
    sleep 0.1
  done
  orx_fail "no picture: $1"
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
wait_picture "the price chart"
orx_keys 6 l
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
orx_keys p
prn="$ORX_TMP/LPT1.PRN"
for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
  [ -s "$prn" ] && [ "$(head -c 4 "$prn" | od -An -tx1 | tr -d ' ')" = "89504e47" ] && break
  sleep 0.1
done
[ "$(head -c 4 "$prn" 2>/dev/null | od -An -tx1 | tr -d ' ')" = "89504e47" ] ||
  orx_fail "LPT1.PRN holds no PNG picture"
sleep 0.3
[ "$(tail -c 8 "$prn" | od -An -tx1 | tr -d ' \n')" = "49454e44ae426082" ] ||
  orx_fail "the PNG picture on LPT1.PRN does not end"

orx_keys Escape
orx_wait_for "Chart of portfolio value"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
orx_cleanup
echo "journey-workspace: ok"
