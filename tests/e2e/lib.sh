# The terminal journeys' harness: a tmux server of our own, one session of
# exactly 80x25 running a command in a temporary directory, keys sent with
# send-keys, the screen read with capture-pane.  Source it from a journey:
#
#   . "$(dirname "$0")/lib.sh"
#   orx_fresh_data "$bin"         # $ORX_TMP: a fresh installation (or orx_demo_data "$bin")
#   orx_start "$bin"              # runs in $ORX_TMP; prints "[exit N] [tty same]" when it ends
#   orx_wait_for "MAIN MENU"      # polls every 0.1 s, fails after $ORX_TIMEOUT s
#   orx_keys F1 Enter             # tmux key names
#   orx_literal "abc"             # text as typed
#   orx_hex 1b 5b 41              # raw bytes
#   orx_screen                    # the screen as text (orx_screen -e: with attributes)
#
# Every screen read as text goes through the frame check (orx_framecheck,
# built beside the binary): a line of a window whose text runs into the
# window's right-hand frame, as a text cut at the window's edge does, fails
# the journey wherever the screen was read.
#
# Everything is removed when the journey exits.
set -uo pipefail

export LC_ALL=C.UTF-8
ORX_TIMEOUT=${ORX_TIMEOUT:-10}
ORX_SOCKET="orx-$$"
ORX_TMP=$(mktemp -d "${TMPDIR:-/tmp}/orx-e2e.XXXXXX")
ORX_SESSION=main
# The user's configuration directory (MODEM.KEY) is the journey's own.
export XDG_CONFIG_HOME="$ORX_TMP/config"

orx_tmux() { tmux -u -L "$ORX_SOCKET" -f /dev/null "$@"; }

orx_cleanup() {
  orx_tmux kill-server >/dev/null 2>&1
  rm -rf "$ORX_TMP"
}
trap orx_cleanup EXIT

ORX_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The journey's first argument is the binary; the frame check is beside it.
ORX_FRAMECHECK="$(cd "$(dirname "${1:-.}")" && pwd)/orx_framecheck"
ORX_MAIN_PID=$$
trap 'exit 1' USR1
# Texts that end exactly at their frame by design (regular expressions the
# row up to the frame ends with): the file picker's list box of names in
# 8.3 form, 12 wide, and its key line beside the box.
ORX_FRAME_FITS=(
  '(│|║)[^ ]{1,8} *\.[^ ]{0,3}'
  '│ <F10> CONTINUE'
)

# $ORX_TMP as a fresh installation's data directory: a copy of data/ and
# the help index the build made beside the binary ($1).
orx_fresh_data() {
  local build
  build=$(cd "$(dirname "$1")" && pwd)
  cp -R "$ORX_TOP/data/." "$ORX_TMP/" || orx_fail "cannot copy data/"
  if [ -f "$build/data/HELP.IDX" ]; then cp "$build/data/HELP.IDX" "$ORX_TMP/"; fi
}

# $ORX_TMP laid out as `make run` lays out a first start
# (tools/prepare-run.sh): a fresh installation with the demo data set the
# build made beside the binary ($1) over it.
orx_demo_data() {
  local build
  build=$(cd "$(dirname "$1")" && pwd)
  [ -d "$build/demo-data" ] || orx_fail "no demo data set in $build/demo-data"
  orx_fresh_data "$1"
  cp -R "$build/demo-data/." "$ORX_TMP/" || orx_fail "cannot copy the demo data set"
}

# Fails the journey, showing why and the screen.
orx_fail() {
  echo "FAIL: $*" >&2
  echo "----- screen -----" >&2
  orx_capture >&2
  echo "------------------" >&2
  exit 1
}

# Starts a command in a fresh 80x25 session (ends any session before it).
# When the command ends, the pane shows "[exit N] [tty same]" (or
# "[tty changed]" when the terminal modes were not put back) and stays.
orx_start() {
  orx_tmux kill-server >/dev/null 2>&1
  local cmd="$*"
  cat >"$ORX_TMP/.run.sh" <<EOF
cd "$ORX_TMP" || exit 1
modes=\$(stty -g)
$cmd
status=\$?
if [ "\$(stty -g)" = "\$modes" ]; then tty=same; else tty=changed; fi
echo "[exit \$status] [tty \$tty]"
exec sleep 3600
EOF
  orx_tmux new-session -d -s "$ORX_SESSION" -x 80 -y 25 \
    "env LC_ALL=C.UTF-8 TERM=screen bash --norc --noprofile $ORX_TMP/.run.sh" ||
    { echo "FAIL: cannot start tmux" >&2; exit 1; }
  orx_tmux set-option -t "$ORX_SESSION" -g status off >/dev/null
  orx_tmux resize-window -t "$ORX_SESSION" -x 80 -y 25 >/dev/null 2>&1
}

orx_keys() { orx_tmux send-keys -t "$ORX_SESSION" "$@"; }
orx_literal() { orx_tmux send-keys -t "$ORX_SESSION" -l "$1"; }
orx_hex() { orx_tmux send-keys -t "$ORX_SESSION" -H "$@"; }
orx_capture() { orx_tmux capture-pane -p -t "$ORX_SESSION" "$@"; }

# The screen (as text: through the frame check; with -e: with attributes).
orx_screen() {
  local text
  text=$(orx_capture "$@")
  [ $# -eq 0 ] && orx_frame_check "$text"
  printf '%s\n' "$text"
}

# Fails the journey (from a pipeline's subshell too) when a line of the
# screen runs into its window's frame twice in a row: a capture can catch a
# frame half drawn, so a fault is looked at again a moment later.
orx_frame_check() {
  [ -x "$ORX_FRAMECHECK" ] || { echo "FAIL: no frame check at $ORX_FRAMECHECK" >&2; kill -USR1 "$ORX_MAIN_PID"; exit 1; }
  printf '%s\n' "$1" | "$ORX_FRAMECHECK" "${ORX_FRAME_FITS[@]}" >/dev/null && return 0
  sleep 0.3
  local again faults
  again=$(orx_capture)
  faults=$(printf '%s\n' "$again" | "$ORX_FRAMECHECK" "${ORX_FRAME_FITS[@]}") && return 0
  {
    echo "FAIL: a line of the screen runs into its window's frame"
    echo "$faults"
    echo "----- screen -----"
    echo "$again"
    echo "------------------"
  } >&2
  kill -USR1 "$ORX_MAIN_PID"
  exit 1
}

# A pane property by tmux format name (alternate_on, cursor_flag, pane_pid...).
orx_pane() { orx_tmux display-message -p -t "$ORX_SESSION" "#{$1}"; }

# The process id of the command orx_start started.
orx_command_pid() { pgrep -P "$(orx_pane pane_pid)" -n; }

# From the start of a run to the menu: past the title screen and the help
# pause; in start-up's portfolio list the first portfolio is made current
# (orx_to_menu current) or none is (orx_to_menu).
orx_to_menu() {
  orx_wait_for "O R M E L U X"
  orx_keys Enter
  orx_wait_for "space bar for help"
  orx_keys Enter
  orx_wait_for "YR-END"
  if [ "${1:-}" = current ]; then orx_keys Enter; else orx_keys Escape; fi
  orx_wait_for "Transaction entry"
}

# A run on the demo data set (the binary $1) up to the menu, the first
# portfolio made current (orx_demo_to_menu "$bin" current) or none.
orx_demo_to_menu() {
  orx_demo_data "$1"
  orx_start "$1"
  orx_to_menu "${2:-}"
}

# The data set of $ORX_TMP as CSV in $ORX_TMP/csv (lots.csv, cash.csv),
# written by orx-export beside the binary ($1).
orx_export() {
  rm -rf "$ORX_TMP/csv" && mkdir "$ORX_TMP/csv"
  "$(dirname "$1")/orx-export" --csv "$ORX_TMP" "$ORX_TMP/csv" >/dev/null 2>"$ORX_TMP/export.err" ||
    orx_fail "orx-export: $(cat "$ORX_TMP/export.err")"
}

# The simulated on-line service (beside the binary, $1) on a port of its
# own, which $ORX_TMP/MODEM.DAT dials; further arguments go to the service.
# It is stopped when the journey exits.  A whole session runs at the
# modem's own pace, in real time: wait for its end $ORX_SESSION_TIMEOUT s.
ORX_SESSION_TIMEOUT=120
orx_simservice() {
  local sim port
  sim="$(dirname "$1")/tools/orx-simservice"
  shift
  [ -x "$sim" ] || orx_fail "no simulated service at $sim"
  port=$(( 20000 + RANDOM % 30000 ))
  sed -i "s/127\.0\.0\.1:7300/127.0.0.1:$port/" "$ORX_TMP/MODEM.DAT"
  "$sim" --port "$port" --idle-exit 300 "$@" >"$ORX_TMP/sim.log" 2>&1 &
  ORX_SIM_PID=$!
  trap 'kill "$ORX_SIM_PID" 2>/dev/null; orx_cleanup' EXIT
}

# The holdings quick view (Shift-F8) shows each text given; it is closed
# again.
orx_holdings_show() {
  local text
  orx_keys S-F8
  orx_wait_for "HOLDINGS OF THIS PORTFOLIO"
  for text in "$@"; do orx_expect "$text"; done
  orx_keys Escape
  orx_wait_gone "HOLDINGS OF THIS PORTFOLIO"
}

# The current price of a security ($2) on file is $3 (as the journal of
# orx-export, beside the binary $1, writes it: "$43.125").
orx_current_price_is() {
  "$(dirname "$1")/orx-export" "$ORX_TMP" >"$ORX_TMP/journal.txt" || orx_fail "orx-export failed"
  grep -F "\"$2\"" "$ORX_TMP/journal.txt" | tail -1 | grep -qF "$3" ||
    orx_fail "$2's current price on file: $(grep -F "\"$2\"" "$ORX_TMP/journal.txt" | tail -1)"
}

# orx-check beside the binary ($1) finds the data set consistent.
orx_check() {
  "$(dirname "$1")/orx-check" "$ORX_TMP" >"$ORX_TMP/check.out" 2>&1 ||
    orx_fail "orx-check: $(cat "$ORX_TMP/check.out")"
}

# Waits until the screen contains the text (a fixed string).
orx_wait_for() {
  local text="$1" limit=$(( ${2:-$ORX_TIMEOUT} * 10 )) i
  for (( i = 0; i < limit; i++ )); do
    orx_screen | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  orx_fail "timed out waiting for: $text"
}

# Waits until the screen no longer contains the text.
orx_wait_gone() {
  local text="$1" limit=$(( ${2:-$ORX_TIMEOUT} * 10 )) i
  for (( i = 0; i < limit; i++ )); do
    orx_screen | grep -qF -- "$text" || return 0
    sleep 0.1
  done
  orx_fail "timed out waiting for this to go: $text"
}

# Checks that the screen lacks a text now (with !), or that it contains it
# now or within three seconds: a window's title can reach the terminal a
# moment before the fields drawn under it on a busy machine.
orx_expect() {
  if [ "$1" = "!" ]; then
    orx_screen | grep -qF -- "$2" && orx_fail "unexpected on screen: $2"
  else
    local i
    for (( i = 0; i < 30; i++ )); do
      orx_screen | grep -qF -- "$1" && return 0
      sleep 0.1
    done
    orx_fail "not on screen: $1"
  fi
  return 0
}
