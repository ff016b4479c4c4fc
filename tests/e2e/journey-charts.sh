#!/usr/bin/env bash
# The charts workspace in a terminal that shows no pixels (tmux answers
# without sixel or kitty): the empty workspace drawn in symbols with its
# texts as text, ALT-C over it and back, and Esc back to the menu with the
# text screen as it was; then with GRAPHICS = none the same texts alone.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_fresh_data "$bin"
# The graphics type: EGA (line 6 of KVCONFIG.DAT).
sed -i '6s/.*/1/' "$ORX_TMP/KVCONFIG.DAT"

# A run started and taken to the charts' pull-down menu.
start_at_charts_menu() {
  orx_start "$bin"
  orx_to_menu
  orx_keys Right Right
  orx_wait_for "Chart of portfolio value"
}

start_at_charts_menu
sleep 0.3
before=$(orx_screen)

has_symbols() { orx_screen | grep -q '[▀▄█▌▐]'; }
wait_symbols() {
  local i
  for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
    if has_symbols && ! orx_screen | grep -qF "Chart of portfolio value"; then return 0; fi
    sleep 0.1
  done
  orx_fail "no block symbols of the workspace"
}

orx_keys c
wait_symbols
[ "$(od -An -tx1 -N8 "$ORX_TMP/MAILBOX.VEC" | tr -d ' ')" = "00000000515a0100" ] ||
  orx_fail "MAILBOX.VEC does not say graphics"

# ALT-C: the calculator on the text screen, then the picture again.
orx_keys M-c
orx_wait_for "ESC"
has_symbols && orx_fail "the picture shows under the calculator"
orx_keys Escape
wait_symbols

orx_keys Escape
orx_wait_for "Chart of portfolio value"
sleep 0.3
[ "$(orx_screen)" = "$before" ] || {
  diff <(echo "$before") <(orx_screen) >&2
  orx_fail "the text screen is not as it was"
}
[ "$(od -An -tx1 -N8 "$ORX_TMP/MAILBOX.VEC" | tr -d ' ')" = "00000000515a0000" ] ||
  orx_fail "MAILBOX.VEC still says graphics"

orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
[ "$(od -An -tx1 -N8 "$ORX_TMP/MAILBOX.VEC" | tr -d ' ')" = "0000000000000000" ] ||
  orx_fail "MAILBOX.VEC not cleared at the end of the run"

# GRAPHICS = none: the kind menu and the top line as text, no drawing.
echo "GRAPHICS = none" >>"$ORX_TMP/DEVICES.DAT"
# The first run's tmux server gone before the second starts.
orx_tmux kill-server >/dev/null 2>&1
for (( i = 0; i < 50; i++ )); do orx_tmux list-sessions >/dev/null 2>&1 || break; sleep 0.1; done
sleep 0.5
start_at_charts_menu
orx_keys c
orx_wait_for "CHART KIND"
orx_wait_for "Graphs/Charts"
orx_expect "F  Relative Strength"
has_symbols && orx_fail "symbols drawn with GRAPHICS = none"
orx_screen | LC_ALL=C.UTF-8 grep -qP '[\x{2801}-\x{28FF}]' && orx_fail "Braille drawn with GRAPHICS = none"
orx_keys Escape
orx_wait_for "Chart of portfolio value"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
orx_cleanup
echo "journey-charts: ok"
