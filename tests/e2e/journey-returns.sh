#!/usr/bin/env bash
# The returns report on the demo data set: its item at the end of the
# Reports menu, its help topic from the option list, a from/to period
# typed in, the report in the viewer with a portfolio's one rate (its
# flows change sign more than once), the index measured where its history
# covers the period, and the text file it wrote.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

orx_start "$bin"
orx_to_menu
orx_keys Right
orx_wait_for "Returns against the index"
orx_keys n
orx_wait_for "CHOOSE A LINE"
orx_expect "All portfolios"
orx_keys F1
orx_wait_for "internal rate of return"
orx_keys Escape
orx_wait_gone "internal rate of return"
orx_keys d
orx_literal "01/01/89"
orx_keys Enter
orx_literal "03/16/90"
orx_keys Enter
orx_wait_for "From  01/01/89 to 03/16/90"
orx_keys F10
orx_wait_for "RETURNS AGAINST THE INDEX"
orx_wait_for "Portfolio: GROW"
orx_expect "From 01/01/89 to 03/16/90"
[ -f "$ORX_TMP/temp.rpt" ] || orx_fail "no temp.rpt written"
grep -q "Returns in percent a year; market index ORMJUN" "$ORX_TMP/temp.rpt" ||
  orx_fail "temp.rpt does not say the returns are yearly"
grep -E "^GROW +Growth stocks" "$ORX_TMP/temp.rpt" | grep -q " 34\.45 " ||
  orx_fail "GROW's total row has not its one rate, 34.45"
grep -q "several" "$ORX_TMP/temp.rpt" && orx_fail "temp.rpt says 'several' where one rate solves the flows"
grep -q "The index covers only part of the period: measured from 03/20/89" "$ORX_TMP/temp.rpt" ||
  orx_fail "temp.rpt does not say the index starts on 03/20/89"
orx_keys Escape
orx_wait_gone "RETURNS AGAINST THE INDEX"
orx_wait_for "Returns against the index"
orx_keys M-q
orx_wait_for "[exit 0]"
