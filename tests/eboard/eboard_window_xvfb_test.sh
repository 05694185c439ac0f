#!/usr/bin/env bash
# The real program on a virtual X server over mocked BlueZ with one adapter
# and a "ChessUp" board: Tools > Electronic board... opens the panel, Connect
# connects the board, and the window is photographed.
#   eboard_window_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/eboardwin.XXXXXX")
config=$work/config/
fail() { echo "eboard window: $*" >&2; exit 1; }
source "$here/bluez_common.sh"
source "$here/../window/xvfb_common.sh"
bluez_available || { echo "python3-dbusmock missing"; exit 77; }
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; stop_bluez; rm -rf "$work"' EXIT

start_bluez hci0
bluez device hci0 AA:BB:CC:DD:EE:20 ChessUp || fail "no board"
bluez service hci0 AA:BB:CC:DD:EE:20 0000180f-0000-1000-8000-00805f9b34fb || fail "no service"
mkdir -p "$config"
start_program "$program"
wait_main_window
answer_startup_message
focus_main

# Tools is the sixth menu; Electronic board... its seventh enabled entry.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
sleep 0.5
for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Right; sleep 0.2; done
for _ in 1 2 3 4 5 6; do xdotool key --clearmodifiers Down; sleep 0.2; done
xdotool key --clearmodifiers Return
panel_window() { xdotool search --all --onlyvisible --pid "$pid" --name '^Electronic board$' 2>/dev/null | head -1; }
panel_shown() { [ -n "$(panel_window)" ]; }
wait_for 20 panel_shown || fail "Tools > Electronic board... opened no window"
sleep 1
panel=$(panel_window)
# Connect: right of the label and the model choice in the first row.
xdotool mousemove --window "$panel" 180 22 click 1
connected() { grep -q ' Connect$' "$work/bluez.log"; }
wait_for 30 connected || { import -window root "$out/eboard_window_failed.png"; fail "no Connect reached the board"; }
sleep 2
import -window root "$out/eboard_window.png"
focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
echo "eboard window: screenshot $out/eboard_window.png"
