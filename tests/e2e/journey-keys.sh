#!/usr/bin/env bash
# Keys through tmux reach the program as the PC's key events, the screen's
# bytes are drawn as glyphs, and the terminal is put back after Alt-Q and
# after SIGTERM.  Uses the key-echo tool built beside the ormelux binary.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
echo_tool="$(cd "$(dirname "$1")" && pwd)/orx_keyecho"
[ -x "$echo_tool" ] || { echo "FAIL: no $echo_tool" >&2; exit 1; }

orx_start "$echo_tool"
orx_wait_for "Key echo: press keys"
[ "$(orx_pane alternate_on)" = 1 ] || orx_fail "not on the alternate screen"

# Line characters and control bytes are glyphs: ESC [ 2 J did not clear
# the screen, BEL is its bullet.
orx_expect "glyphs: ───│┌┐ ←[2J• end"

n=0
key() {  # key EXPECTED-TEXT send-keys-args...
  local want="$1"; shift
  n=$((n + 1))
  "$@"
  orx_wait_for "#$n $want"
}
key "F1 (ascii 0, scan 59)" orx_keys F1
key "Shift-F5 (ascii 0, scan 88)" orx_keys S-F5
key "Alt-X (ascii 0, scan 45)" orx_keys M-x
key "Ctrl-PgUp (ascii 0, scan 132)" orx_keys C-PPage
key "Shift-Tab (ascii 0, scan 15)" orx_keys BTab
key "Ctrl-Left (ascii 0, scan 115)" orx_keys C-Left
key "Esc (ascii 27" orx_keys Escape
key "Ctrl-C (ascii 3" orx_keys C-c
key "F10 (ascii 0, scan 68)" orx_literal $'\e0'          # the F10 alternative
key "Shift-F2 (ascii 0, scan 85)" orx_hex 1b 5b 32 34 7e  # rxvt's Shift-F2
key "byte 82 é" orx_literal "é"
key "'a' (ascii 97" orx_keys a

# A terminal too small for the screen says so until it is big enough again.
orx_tmux resize-window -t "$ORX_SESSION" -x 70 -y 20
orx_wait_for "Ormelux needs a terminal of at least 80 columns and 25 rows"
orx_tmux resize-window -t "$ORX_SESSION" -x 80 -y 25
orx_wait_for "#$n 'a'"
orx_expect "glyphs: ───│┌┐ ←[2J• end"

# Alt-Q ends it with the terminal as it was.
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
[ "$(orx_pane alternate_on)" = 0 ] || orx_fail "still on the alternate screen after Alt-Q"
[ "$(orx_pane cursor_flag)" = 1 ] || orx_fail "cursor still hidden after Alt-Q"

# SIGTERM does too.
orx_start "$echo_tool"
orx_wait_for "Key echo: press keys"
pid=$(orx_command_pid)
[ -n "$pid" ] || orx_fail "no key-echo process"
kill -TERM "$pid"
orx_wait_for "[exit 0] [tty same]"
[ "$(orx_pane alternate_on)" = 0 ] || orx_fail "still on the alternate screen after SIGTERM"
[ "$(orx_pane cursor_flag)" = 1 ] || orx_fail "cursor still hidden after SIGTERM"

# Without a UTF-8 locale the line characters fall back to ASCII, and the
# control bytes are still no controls.
orx_start "LC_ALL=C $echo_tool"
orx_wait_for "glyphs: ---|++ <[2J? end"
orx_keys M-q
orx_wait_for "[exit 0] [tty same]"
exit 0
