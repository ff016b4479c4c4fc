#!/usr/bin/env bash
# Prices in from files and the data out, over the menus: a CSV quote file
# and a price-directive file imported from the Prices menu (the report
# lists the unknown symbol and the damaged row; price.cur holds the new
# prices), then the Reports menu's export writes the journal and the CSV
# files into the report directory and says where.  The data set stays
# whole.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"
printf 'Symbol,Date,Close\nQUILFP,1990-03-19,28.5\nNOPE,1990-03-19,1\nQUILFP,x,1\n' \
  >"$ORX_TMP/QUOTES.CSV"
printf '; from a journal\nP 1990-03-20 BRAMGW $47.25\n' >"$ORX_TMP/PRICES.J"

orx_start "$bin"
orx_to_menu current

# Prices, Import prices from file, one file after the other.
import_file() {
  orx_wait_for "Import prices from file"
  orx_keys i
  orx_wait_for "IMPORT"
  orx_literal "$1"
  orx_keys Enter
  orx_wait_for "PRICE IMPORT"
  shift
  local text
  for text in "$@"; do orx_expect "$text"; done
  orx_keys Escape
  orx_wait_gone "PRICE IMPORT"
}
orx_keys Right Right Right
import_file QUOTES.CSV "QUOTES.CSV: 2 rows, 1 current price," "line 4: the date is not" "NOPE: 1 row "
import_file PRICES.J "PRICES.J: 1 row, 1 current price," "1 day lay outside"
orx_current_price_is "$bin" QUILFP '$28.50'
orx_current_price_is "$bin" BRAMGW '$47.25'

# Reports, Export journal and CSV: the three files in the report
# directory (the data directory here).
orx_keys Left Left
orx_wait_for "Export journal and CSV"
orx_keys e
orx_wait_for "export.j"
orx_keys Enter
orx_wait_gone "export.j"
for f in export.j lots.csv cash.csv; do
  [ -s "$ORX_TMP/$f" ] || orx_fail "the export wrote no $f"
done
grep -qF '"BRAMGW"' "$ORX_TMP/export.j" || orx_fail "export.j holds no price of BRAMGW"
grep -q "BRAMGW" "$ORX_TMP/lots.csv" || orx_fail "lots.csv holds no lot of BRAMGW"
orx_check "$bin"
orx_cleanup
echo "journey-prices-in: ok"
