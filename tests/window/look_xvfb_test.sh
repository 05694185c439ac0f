#!/usr/bin/env bash
# The clock page in the real program on a virtual X server (run under
# xvfb-run), on a fresh configuration folder: Ctrl+, opens "Settings",
# typing "locate" into the filter shows the Clock page, choosing "A dock
# panel" (keys only) reaches the settings file and shows the clock dock in
# the window at once, and Ctrl+Q ends the program. Screenshots go to the
# build folder.
#   look_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/look.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "look: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"

start_program "$program"
wait_main_window
answer_startup_message
sleep 1
import -window "$wid" "$out/look-before.png"

focus_main
xdotool key --clearmodifiers ctrl+comma
settings_shown() { xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1; }
wait_for 20 settings_shown || fail "Ctrl+, opened no Settings dialog"
dialog=$(xdotool search --onlyvisible --name '^Settings$' | head -n1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" || true
sleep 0.5
# The filter box has the focus; only the Clock page says "Locate at:".
xdotool type --delay 80 locate
sleep 0.5
import -window root "$out/look-filter.png"

# From the filter: the list, then the page's first control, the place of
# the clocks; End picks its last entry, "A dock panel".
xdotool key --clearmodifiers --delay 80 Tab Tab End
clock_position() { awk -F= '/^\[/{g=$0} g=="[clock]" && $1=="position"{print $2}' "$config/QuorvelGUI.ini" 2>/dev/null; }
docked() { [ "$(clock_position)" = 5 ]; }
wait_for 10 docked || fail "the dock panel did not reach the settings file: clock/position=$(clock_position)"
sleep 0.5
import -window root "$out/look-dock.png"

xdotool key --clearmodifiers Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1" || fail "Escape left Settings open"
sleep 0.5
import -window "$wid" "$out/look-after.png"

# The clock dock took its place in the window: the window looks different.
changed=$(compare -metric AE "$out/look-before.png" "$out/look-after.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt 1000 ] || fail "the window looks the same: $changed pixels differ"

focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
echo "look: ok, screenshots $out/look-filter.png $out/look-dock.png $out/look-after.png"
