#!/usr/bin/env bash
# A first run on a fresh copy of data/: the title screen, the help pause,
# the menu bar, every menu opened and its items highlighted, the display
# options edited and saved (the file on disk checked), a function key from
# inside the menu, Alt-Q, and the terminal put back.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_fresh_data "$bin"

orx_start "$bin"
orx_wait_for "O R M E L U X"        # the title screen
orx_keys Enter
orx_wait_for "space bar for help"    # the help pause, over the text of FIRST.SCR
orx_wait_for "Loading your portfolios"
orx_keys Enter                       # not the space bar
orx_wait_for "YR-END"                # the portfolio list start-up shows
orx_keys Escape
orx_wait_for "Portfolio"
orx_wait_for "Transaction entry"
# The bars are bright white on blue; the open menu's title is on black.
bars=$(orx_screen -e | sed -n '1p;25p')
case "$bars" in *"[44m"*) ;; *) orx_fail "the bars are not blue: $bars" ;; esac
case "$(orx_screen -e | sed -n 25p)" in *"[1m"*) ;; *) orx_fail "the bottom bar is not bright" ;; esac
case "$(orx_screen -e | sed -n 1p)" in *"[40m Portfolio "*) ;; *) orx_fail "the open menu's title is not highlighted" ;; esac

# Every menu in turn: Right opens the next, its first item highlighted.
for title in "Holdings by portfolio" "Charts" "Price information" "System options"; do
  orx_keys Right
  orx_wait_for "$title"
done
orx_keys Right                       # from the last menu back to the first
orx_wait_for "Transaction entry"
orx_keys Down Down Down              # items are highlighted in turn
orx_wait_for "Transaction history"
orx_keys Home

# A function key inside the menu runs its screen and comes back to the menu.
orx_keys Left                        # the last menu
orx_wait_for "Modem settings"
orx_keys F5
orx_wait_for "YR-END"                # the portfolio list
orx_keys Escape
orx_wait_for "Modem settings"

# The display options: the date order moved to the second choice, saved with F2.
orx_keys d
orx_wait_for "DISPLAY OPTIONS"
orx_keys Down Down Down Down Right F2
orx_wait_gone "DISPLAY OPTIONS"
[ "$(sed -n 5p "$ORX_TMP/PROGRAM.DAT")" = "1" ] ||
  orx_fail "PROGRAM.DAT line 5 is '$(sed -n 5p "$ORX_TMP/PROGRAM.DAT")', not 1"

orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
[ "$(orx_pane alternate_on)" = 0 ] || orx_fail "still on the alternate screen"
