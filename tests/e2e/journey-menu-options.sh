#!/usr/bin/env bash
# The Options menu and the hot keys of the options and the help, on the
# demo data set, each setting read back from its file: the printer port
# in the system options (KVCONFIG.DAT line 8), the memo pad's printer
# codes in the printer options (line 10), the page pause through ALT-P
# (line 9), a service's account in the modem settings (MODEM.DAT line 2);
# ALT-O and ALT-F show their help topics; the function keys F7 and
# Shift-F5 change the included types (GROW.typ) and portfolios (port.inf).
# (The display options have a journey of their own.)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
config="$ORX_TMP/KVCONFIG.DAT"
line_is() {  # file, line, value
  [ "$(sed -n "$2p" "$1")" = "$3" ] || orx_fail "$(basename "$1") line $2 is '$(sed -n "$2p" "$1")', not '$3'"
}
orx_demo_to_menu "$bin" current   # GROW
line_is "$config" 8 0
line_is "$config" 9 1
line_is "$config" 10 0

orx_keys M-o
orx_wait_for "OPTIONS AT A GLANCE"
orx_keys Escape
orx_wait_gone "OPTIONS AT A GLANCE"
orx_keys M-f
orx_wait_for "COMMAND KEYS"
orx_keys Escape
orx_wait_gone "COMMAND KEYS"

# System options: the printer on LPT2, saved.
orx_keys Left
orx_wait_for "Modem settings"
orx_keys s
orx_wait_for "SYSTEM OPTIONS"
orx_keys Down Down Down Down Down Down Down Down Right F2
orx_wait_gone "SYSTEM OPTIONS"
line_is "$config" 8 1

# Printer options: the memo pad's printer codes sent, saved.
orx_keys p
orx_wait_for "PRINTER OPTIONS"
orx_keys Down Right F2
orx_wait_gone "PRINTER OPTIONS"
line_is "$config" 10 1

# ALT-P over the menu: no pause after each page, saved.
orx_keys M-p
orx_wait_for "PRINTER OPTIONS"
orx_keys Right F2
orx_wait_gone "PRINTER OPTIONS"
line_is "$config" 9 0

# Modem settings: the first service's account, saved.
orx_keys m
orx_wait_for "MODEM CONFIGURATION"
orx_keys Enter
orx_wait_for "127.0.0.1:7300"
orx_literal "JOURNEY1"
orx_keys F2
orx_wait_gone "127.0.0.1:7300"
line_is "$ORX_TMP/MODEM.DAT" 2 JOURNEY1
orx_keys Escape
orx_wait_gone "MODEM CONFIGURATION"

# F7 over the menu: GROW's security types, common stock left out.
orx_keys F7
orx_wait_for "SECURITY TYPES"
orx_keys i
orx_wait_for "S  Common  NO"
orx_keys Escape
orx_wait_gone "SECURITY TYPES"
grep -aq "Common stock  *NO" "$ORX_TMP/GROW.typ" || orx_fail "GROW.typ still includes common stock"

# Shift-F5: the portfolios to include, RISK added.
[ "$(grep -ao YES "$ORX_TMP/port.inf" | wc -l)" = 3 ] || orx_fail "the demo does not include three portfolios"
orx_keys S-F5
orx_wait_for "PORTFOLIOS: INCLUDE"
orx_keys Home Down Down Down i
orx_wait_for "RISK Options, futures    R   12/31   YES"
orx_keys Escape
orx_wait_gone "PORTFOLIOS: INCLUDE"
[ "$(grep -ao YES "$ORX_TMP/port.inf" | wc -l)" = 4 ] || orx_fail "port.inf does not include RISK"

orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
echo "journey-menu-options: ok"
