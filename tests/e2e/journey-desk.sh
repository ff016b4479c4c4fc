#!/usr/bin/env bash
# The desk over the menu: help on F1, a calculator result pasted into a
# field with ALT-T and saved, a memo saved and loaded again, the file
# directory of the data directory, and a planning calculator from the
# Analysis menu.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_fresh_data "$bin"
[ -f "$ORX_TMP/HELP.IDX" ] || orx_fail "no HELP.IDX beside the binary"

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "YR-END"                # the portfolio list start-up shows
orx_keys Escape
orx_wait_for "Transaction entry"

# F1 on the menu: the command keys.
orx_keys F1
orx_wait_for "HELP INFO"
orx_wait_for "COMMAND KEYS"
orx_keys Escape
orx_wait_gone "HELP INFO"

# From the Analysis menu: the growth of 1000 at 10 % for two years is 1210.
growth_of_1000() {
  orx_wait_for "Planning calculators"
  orx_keys l
  orx_wait_for "Growth of a lump sum"
  orx_keys p
  orx_wait_for "GROWTH OF A LUMP SUM"
  orx_literal "1000"
  orx_keys Enter M-b
  orx_literal "10"
  orx_keys Enter Enter M-b
  orx_literal "2"
  orx_keys Enter
  orx_wait_for "1210.00"
  orx_keys Escape Escape
  orx_wait_for "Planning calculators"
}

# Analysis, Planning calculators, growth of 1000 at 10% for two years.
orx_keys Right Right
growth_of_1000
orx_keys Home

# ALT-C over the display options, 2 * 3, then ALT-T in the value
# multiplier, saved.
orx_keys Left
orx_wait_for "Modem settings"
orx_keys d
orx_wait_for "DISPLAY OPTIONS"
orx_keys Down Down Down Down Down Down
orx_keys M-c
orx_wait_for "ESC"
orx_literal "2*3="
orx_keys Escape
orx_keys M-t
orx_wait_for "Value multiplier ................. 6___"
orx_keys F2
orx_wait_gone "DISPLAY OPTIONS"
[ "$(sed -n 7p "$ORX_TMP/PROGRAM.DAT" | tr -d " ")" = "6.0000" ] ||
  orx_fail "PROGRAM.DAT line 7 (the value multiplier) is '$(sed -n 7p "$ORX_TMP/PROGRAM.DAT")'"

# Under the multiplier of 6 the growth calculator still takes 10 as 10 %.
orx_keys Left Left
growth_of_1000
orx_keys Right Right
orx_wait_for "Modem settings"

# ALT-M: a memo saved, the pad closed, the memo loaded again.
orx_keys M-m
orx_wait_for "MEMO PAD"
orx_literal "a memo for the journey"
orx_keys F2
orx_wait_for "SAVE MEMO"
orx_keys F10
orx_wait_for "has been saved"
orx_keys Enter
orx_wait_gone "has been saved"
[ "$(head -1 "$ORX_TMP/MEMOPAD.MEM" 2>/dev/null)" = "a memo for the journey" ] ||
  orx_fail "MEMOPAD.MEM does not hold the memo"
orx_keys Escape
orx_wait_gone "MEMO PAD"
orx_keys M-m
orx_wait_for "MEMO PAD"
orx_keys S-F2
orx_wait_for "LOAD MEMO"
orx_keys F10
orx_wait_gone "LOAD MEMO"
orx_wait_for "a memo for the journey"
orx_keys Escape
orx_wait_gone "MEMO PAD"

# ALT-V lists the data directory.
orx_keys M-v
orx_wait_for "DIR:"
orx_keys Enter
orx_wait_for "KVCONFIG.DAT"
orx_wait_for "MEMOPAD.MEM"
orx_keys Escape
orx_wait_gone "DIR:"

orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
