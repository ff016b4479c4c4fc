#!/usr/bin/env bash
# The Reports menu's standard reports that have no journey of their own,
# on the demo data set: each through its option list to the viewer, its
# title on the screen, then a line of the file it wrote (temp.rpt).
# (Holdings by portfolio and by security, the report writer and the
# returns report have journeys of their own.)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"

orx_demo_to_menu "$bin" current   # GROW: the daily price history's BRAMGW
orx_keys Right
orx_wait_for "Holdings by portfolio"

# key | the title | a line of temp.rpt (an extended regular expression)
while IFS='|' read -r key title line; do
  rm -f "$ORX_TMP/temp.rpt"
  orx_keys "$key"
  orx_wait_for "CHOOSE A LINE"
  orx_keys F10
  orx_wait_for "$title"
  grep -qE "$line" "$ORX_TMP/temp.rpt" 2>/dev/null ||
    orx_fail "menu key $key: temp.rpt has no line /$line/"
  orx_keys Escape
  orx_wait_gone "$title"
  orx_wait_for "Holdings by portfolio"
done <<'CASES'
t|TRANSACTIONS BY ACCOUNT|^02/06/89 GROW BRAMGW  B    BOUGHT +200 +6355\.00
i|INCOME BY SECURITY|^QUIL04  Quillfeather 9\.2 .* 462\.50 +0\.00 *$
r|REINVESTMENTS BY SECURITY|^GLENIN  Glenmire Income +403\.80 +0\.00 +0\.00 +150\.00
g|REALIZED GAINS BY PORTFOLIO|^01/18/90 BRAMGW  07/10/89 +100 +4060\.00 +3665\.00 +395\.00
o|GAINS AND INCOME BY PORTFOLIO|^BRAMGW  Brambleton Gearw +4766\.25 +836\.25 +1590\.00
d|DAILY PRICE HISTORY|^03/21/89 +37\.25 +0\.75 +2\.05
CASES

orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
echo "journey-menu-reports: ok"
