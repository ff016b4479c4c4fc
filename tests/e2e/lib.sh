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
  orx_screen >&2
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
orx_screen() { orx_tmux capture-pane -p -t "$ORX_SESSION" "$@"; }

# A pane property by tmux format name (alternate_on, cursor_flag, pane_pid...).
orx_pane() { orx_tmux display-message -p -t "$ORX_SESSION" "#{$1}"; }

# The process id of the command orx_start started.
orx_command_pid() { pgrep -P "$(orx_pane pane_pid)" -n; }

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

# Checks that the screen contains (or, with !, lacks) a text now.
orx_expect() {
  if [ "$1" = "!" ]; then
    orx_screen | grep -qF -- "$2" && orx_fail "unexpected on screen: $2"
  else
    orx_screen | grep -qF -- "$1" || orx_fail "not on screen: $1"
  fi
  return 0
}
