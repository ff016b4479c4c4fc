#!/usr/bin/env bash
# Quotes over the internet, against the simulated quote source on
# loopback: the automatic price update of every demo security through the
# chooser's INTERNET choice shows the review list with the source's
# prices, the holdings are revalued at them and price.cur holds them; the
# source is then changed on the INTERNET settings window to one that
# never answers, and the next update ends within its time-out with the
# message in DOWNLOAD.MSG.  The data set stays whole.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
bin="$1"
orx_demo_data "$bin"

sim="$(dirname "$bin")/tools/orx-simservice"
[ -x "$sim" ] || orx_fail "no simulated service at $sim"
# A source on a port the system chooses; it prints "http PORT" first.
start_source() {
  local log="$ORX_TMP/$1.log" i
  shift
  "$sim" --http-port 0 --idle-exit 300 "$@" >"$log" 2>&1 &
  echo $! >>"$ORX_TMP/sources.pid"
  for (( i = 0; i < 50; i++ )); do
    grep -q '^http [0-9]' "$log" 2>/dev/null && break
    sleep 0.1
  done
  sed -n 's/^http \([0-9]*\)$/\1/p' "$log" | head -1
}
trap 'while read -r p; do kill "$p" 2>/dev/null; done <"$ORX_TMP/sources.pid"; orx_cleanup' EXIT
: >"$ORX_TMP/sources.pid"
port=$(start_source quotes --http-date 2026-01-05)
silent=$(start_source silent --http-mode silent)
[ -n "$port" ] && [ -n "$silent" ] || orx_fail "the simulated quote source did not start"
printf 'http://127.0.0.1:%s/q/l/?s={symbols}&e=csv\n*=.us\n3\n10\n\n\n\n' "$port" >"$ORX_TMP/INTERNET.DAT"

orx_start "$bin"
orx_to_menu current                   # GROW made current

# From the Prices menu, automatic price update: the trading date, all
# securities, ON-LINE SERVICE, INTERNET.
update_through_internet() {
  orx_wait_for "Automatic price update"
  orx_keys u
  orx_wait_for "CURRENT TRADING DATE"
  orx_keys F10
  orx_wait_for "All securities"
  orx_keys F10
  orx_wait_for "MODEM CONFIGURATION"
  orx_keys Enter
  orx_wait_for "WARNER"
  orx_expect "INTERNET"
  orx_keys Down Down Down Enter
}
orx_keys Right Right Right
update_through_internet
# The demo's securities the source does not know are listed first.
orx_wait_for "DOWNLOAD NEWS & ERRORS" 20
grep -qF "CORNSEP: no price for it in the quote source's answer" "$ORX_TMP/DOWNLOAD.MSG" ||
  orx_fail "DOWNLOAD.MSG: $(cat "$ORX_TMP/DOWNLOAD.MSG")"
orx_keys Escape
orx_wait_gone "DOWNLOAD NEWS & ERRORS"
# The review list: the source's prices, dated its day.
orx_wait_for "SECURITY NAME"
# The rows follow the heading by a moment on a busy machine.
for (( i = 0; i < 50; i++ )); do
  orx_screen | grep -qE "BRAMGW +S +Brambleton Gearworks +43\.13 +201500 01/05/26" && break
  sleep 0.1
done
orx_screen | grep -E "BRAMGW +S +Brambleton Gearworks +43\.13 +201500 01/05/26" >/dev/null ||
  orx_fail "the review list does not show BRAMGW's new price"
orx_keys Escape
orx_wait_gone "SECURITY NAME"

# Revalued: 150 BRAMGW at 43 1/8, 600 COPFEN at 9 3/8.
orx_wait_for "Automatic price update"
orx_holdings_show "6468.75" "5625.00"

# On file: the current prices are the source's.
orx_current_price_is "$bin" BRAMGW '$43.125'
orx_current_price_is "$bin" COPFEN '$9.375'
orx_export "$bin"
grep -q '^GROW,BRAMGW,' "$ORX_TMP/csv/lots.csv" || orx_fail "the lots of GROW are not in the export"

# Options, modem settings, INTERNET: the source that never answers, a
# 3-second request, saved with F2.
orx_keys Right
orx_wait_for "Modem settings"
orx_keys m
orx_wait_for "MODEM CONFIGURATION"
orx_keys Down Down Down Enter
orx_wait_for "URL template"
orx_keys M-b
orx_literal "http://127.0.0.1:$silent/q/l/?s={symbols}"
orx_keys Tab Tab Tab M-b
orx_literal "3"
orx_keys F2
orx_wait_gone "URL template"
orx_keys Escape
grep -qF "127.0.0.1:$silent/" "$ORX_TMP/INTERNET.DAT" || orx_fail "INTERNET.DAT: $(cat "$ORX_TMP/INTERNET.DAT")"
sed -n 4p "$ORX_TMP/INTERNET.DAT" | grep -qx 3 || orx_fail "the request time-out was not saved"

orx_wait_for "Modem settings"
orx_keys Left                         # the Prices menu
update_through_internet
orx_wait_for "INTERNET QUOTES"
began=$(date +%s)
orx_wait_for "DOWNLOAD NEWS & ERRORS" 10
took=$(( $(date +%s) - began ))
[ "$took" -le 6 ] || orx_fail "the silent source took $took s, past its 3-second time-out"
orx_expect "No answer from the quote source within 3 seconds"
grep -qF "No answer from the quote source within 3 seconds" "$ORX_TMP/DOWNLOAD.MSG" ||
  orx_fail "DOWNLOAD.MSG: $(cat "$ORX_TMP/DOWNLOAD.MSG")"
orx_keys Escape                       # the messages
orx_wait_for "ON-LINE SERVICE"
orx_keys Escape Escape                # the chooser: given up
orx_wait_gone "ON-LINE SERVICE"
# The prices of the first update stay.
orx_current_price_is "$bin" BRAMGW '$43.125'
orx_check "$bin"
exit 0
