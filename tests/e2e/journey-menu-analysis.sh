#!/usr/bin/env bash
# The Analysis menu's items that have no journey of their own, on the demo
# data set: the two help topics about charts, the security profile from
# the menu printed with ALT-W (the page in LPT1.PRN), and a hot list made
# in the hot-list editor and saved (the symbols in JOURNEY.HOT).
# (The charts, screening and the planning calculators have journeys of
# their own.)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"

orx_demo_to_menu "$bin" current   # GROW
orx_keys Right Right
orx_wait_for "About trend analysis"

# About charts, about trend analysis: their help topics.
orx_keys a
orx_wait_for "ABOUT CHARTS"
orx_keys Escape
orx_wait_gone "ABOUT CHARTS"
orx_keys b
orx_wait_for "ABOUT TREND ANALYSIS"
orx_keys Escape
orx_wait_gone "ABOUT TREND ANALYSIS"

# Security profile: the first security's, printed on LPT1.
orx_keys p
orx_wait_for "SYMBOL: ASHUT12"
orx_keys M-w
for (( i = 0; i < ORX_TIMEOUT * 10; i++ )); do
  grep -q "DIVIDENDS AND PRICES" "$ORX_TMP/LPT1.PRN" 2>/dev/null && break
  sleep 0.1
done
grep -q "SYMBOL: ASHUT12 .*NAME: Ashcombe Unit Trust 12" "$ORX_TMP/LPT1.PRN" 2>/dev/null ||
  orx_fail "the printed profile is not in LPT1.PRN"
orx_keys Escape
orx_wait_gone "SECURITY PROFILE"

# Hot lists: a new list of BRAMGW and COPFEN in the editor, saved as JOURNEY.
orx_wait_for "Hot lists"
orx_keys h
orx_wait_for "Edit with the hot-list editor"
orx_keys F10
orx_wait_for 'EDIT HOT LIST "NEW"'
orx_keys Tab
orx_literal BRAMGW
orx_keys Enter
orx_literal COPFEN
orx_keys Enter
orx_wait_for "║ COPFEN     ║"
orx_keys F10
orx_wait_for "SAVE HOT LIST"
orx_literal JOURNEY
orx_keys F10
orx_wait_gone "SAVE HOT LIST"
hot=$(od -An -c "$ORX_TMP/JOURNEY.HOT" 2>/dev/null | tr -d ' \n')
[ "$hot" = '002\0BRAMGWCOPFEN' ] || orx_fail "JOURNEY.HOT holds: $hot"

orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
echo "journey-menu-analysis: ok"
