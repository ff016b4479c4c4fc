#!/usr/bin/env bash
# Year end on the demo data set through its menu item: Portfolio menu, Y,
# the cut-off line unticked and ticked again with 01/31/90 typed, F10.
# Exactly the sold-out lots acquired by the cut-off (and sold out by it)
# leave with their closings, the cash records up to it give way to one
# balance-forward record per account, every later record keeps its
# balance, and orx-check finds the data set consistent.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
tools=$(dirname "$bin")
orx_demo_data "$bin"
mkdir -p "$ORX_TMP/.before" "$ORX_TMP/.after"
"$tools/orx-export" --csv "$ORX_TMP" "$ORX_TMP/.before" || orx_fail "orx-export before"

orx_start "$bin"
orx_to_menu current
orx_wait_for "Year-end processing"
orx_keys y
orx_wait_for "C Cut-off"
orx_keys c c
orx_literal "01/31/90"; orx_keys Enter
orx_wait_for "C Cut-off 01/31/90"
orx_keys F10
orx_wait_gone "C Cut-off" 30
orx_wait_for "Import transactions"   # the menu again
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"

"$tools/orx-check" "$ORX_TMP" > "$ORX_TMP/check.out" ||
  orx_fail "orx-check: $(cat "$ORX_TMP/check.out")"
"$tools/orx-export" --csv "$ORX_TMP" "$ORX_TMP/.after" || orx_fail "orx-export after"

# mm/dd/yy as a number that sorts by date.
key='function key(d) { split(d, p, "/"); return p[3] * 10000 + p[1] * 100 + p[2] }'
cut=900131

# The lots: a lot goes when acquired by the cut-off, sold out, and every
# closing of it dated by the cut-off; its closings go with it.
awk -F, -v cut=$cut "$key"'
  NR == FNR { if (FNR > 1) { id = $1 "," $5; if ($4 == $5) { own[id] = key($8); open[id] = $9 }
                             else if (key($14) > last[id]) last[id] = key($14) } next }
  FNR == 1 { print; next }
  { id = $1 "," $5; if (own[id] <= cut && open[id] == 0 && last[id] <= cut) { gone++; next } print }
  END { if (gone == 0) print "no lot went" > "/dev/stderr" }
' "$ORX_TMP/.before/lots.csv" "$ORX_TMP/.before/lots.csv" > "$ORX_TMP/lots.expected" ||
  orx_fail "expected lots"
diff "$ORX_TMP/lots.expected" "$ORX_TMP/.after/lots.csv" > "$ORX_TMP/lots.diff" ||
  orx_fail "lots after the year end: $(cat "$ORX_TMP/lots.diff")"
cmp -s "$ORX_TMP/.before/lots.csv" "$ORX_TMP/.after/lots.csv" && orx_fail "no lot was cleared"

# The cash: the records after the cut-off as they were, balances too; one
# balance-forward record dated the cut-off per account that had older ones.
awk -F, -v cut=$cut "$key"' FNR == 1 || key($8) > cut' "$ORX_TMP/.before/cash.csv" \
  > "$ORX_TMP/cash.expected"
grep -v ',BALANCE FORWARD,' "$ORX_TMP/.after/cash.csv" > "$ORX_TMP/cash.kept"
diff "$ORX_TMP/cash.expected" "$ORX_TMP/cash.kept" > "$ORX_TMP/cash.diff" ||
  orx_fail "cash after the year end: $(cat "$ORX_TMP/cash.diff")"
accounts=$(awk -F, -v cut=$cut "$key"' FNR > 1 && key($8) <= cut { print $1 }' \
  "$ORX_TMP/.before/cash.csv" | sort -u | wc -l)
forwards=$(grep -c ',01/31/90,BALANCE FORWARD,' "$ORX_TMP/.after/cash.csv")
[ "$accounts" -gt 0 ] && [ "$forwards" -eq "$accounts" ] ||
  orx_fail "$forwards balance-forward records for $accounts accounts"
