#!/usr/bin/env bash
# Research on the demo data set: F6 opens the profile of the first
# security; the symbol typed switches to a demo company with its ratios;
# a company profile typed for another security is saved with F2 and shown
# again; screening on the P/E selects the companies into SCREEN.HOT.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

orx_start "$bin"
orx_wait_for "O R M E L U X"
orx_keys Enter
orx_wait_for "space bar for help"
orx_keys Enter
orx_wait_for "Growth stocks"
orx_keys Enter                       # GROW made current
orx_wait_for "Transaction entry"

# F6: the profile of the first security; its symbol typed over.
orx_keys F6
orx_wait_for "<ESC> EXIT  <F2> SAVE  <?> RECALCULATE  <ALT-W> PRINT"
orx_expect "SYMBOL: ASHUT12"
orx_literal "BRAMGW"
orx_keys Enter
orx_wait_for "NAME: Brambleton Gearworks"
orx_expect "COMPANY:  BRAMBLETON GEARWORKS"
orx_expect "CURRENT YIELD %:   3.96"        # 0.42 x 4 x 100 / 42.375
orx_keys PageDown
orx_wait_for "COMPANY PROFILE"
orx_expect "COMPANY NAME: BRAMBLETON GEARWORKS"
orx_expect "PHONE: 555-0142"

# Another security: its company typed and saved.
orx_keys Home
orx_wait_for "SECURITY PROFILE"
orx_literal "QUILFP"
orx_keys Enter
orx_wait_for "NAME: Quillfeather Paper"
orx_keys PageDown
orx_wait_for "COMPANY PROFILE"
orx_literal "QUILLFEATHER PAPER"
orx_keys Enter
for i in $(seq 27 38); do orx_keys Enter; done
orx_literal "5000"
orx_keys Enter F2
sleep 0.3
orx_keys Escape
orx_wait_gone "RECALCULATE"
orx_wait_for "Transaction entry"
[ "$(wc -c <"$ORX_TMP/COMPANY.NAM")" -eq 80 ] || orx_fail "COMPANY.NAM does not hold a fourth company"

# F6 again: the profile of QUILFP (now current) with its company.
orx_keys F6
orx_wait_for "NAME: Quillfeather Paper"
orx_expect "COMPANY:  QUILLFEATHER PAPER"
orx_keys Escape
orx_wait_gone "RECALCULATE"

# Screening: P/E, period 1 at most 100 (the ninth row's LESS THAN).
orx_keys Right Right
orx_wait_for "Security screening"
orx_keys s
orx_wait_for "Select screening criteria:"
orx_expect "GREATER THAN      LESS THAN"
for i in $(seq 1 8); do orx_keys Down; done
orx_keys Tab
orx_literal "100"
orx_keys Tab F10
orx_wait_for "SCREENING COMPLETED"
orx_expect "Press any key to continue"
orx_screen | grep -F "SELECTED:" | grep -qF " 3" || orx_fail "screening did not select the three companies"
orx_keys Enter
orx_wait_gone "SCREENING COMPLETED"
hot=$(od -An -c "$ORX_TMP/SCREEN.HOT" | tr -d ' \n')
[ "$hot" = '003\0BRAMGWLARKSPMARWBK' ] || orx_fail "SCREEN.HOT holds: $hot"

orx_keys Escape
sleep 0.3
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
orx_cleanup
echo "journey-research: ok"
