#!/usr/bin/env bash
# The preferences in the real program on a virtual X server (run under
# xvfb-run), on a fresh configuration folder: Ctrl+, opens "Settings" on
# the Appearance page, typing "tool" into the filter keeps it, choosing the
# large tool bars (keys only) grows the window's tool bars at once and
# reaches the settings file, and Ctrl+Q ends the program. Screenshots go
# to the build folder.
#   pages_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/pages.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "pages: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"

start_program "$program"
wait_main_window
answer_startup_message
sleep 1
import -window "$wid" "$out/pages-before.png"

focus_main
xdotool key --clearmodifiers ctrl+comma
settings_shown() { xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1; }
wait_for 20 settings_shown || fail "Ctrl+, opened no Settings dialog"
dialog=$(xdotool search --onlyvisible --name '^Settings$' | head -n1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" || true
sleep 0.5
# The filter box has the focus; the Appearance page matches "tool".
xdotool type --delay 80 tool
sleep 0.5
import -window root "$out/pages-filter.png"

# From the filter: the list, then the page's controls in their order
# (app, tournament text and engine log sizes, tool bar text, background,
# size); End picks the last size, "Large".
xdotool key --clearmodifiers --delay 80 Tab Tab Tab Tab Tab Tab Tab End
grep_size() { grep -q '^size=2' "$config/QuorvelGUI.ini" 2>/dev/null; }
wait_for 10 grep_size || fail "the large tool bars did not reach the settings file: $(grep -A3 '^\[toolbar\]' "$config/QuorvelGUI.ini" || true)"
sleep 0.5
import -window root "$out/pages-large.png"
import -window "$wid" "$out/pages-after.png"

# The tool bars grew: the top strip of the window differs.
strip() { convert "$1" -crop "$2" +repage "$3"; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
strip "$out/pages-before.png" "${WIDTH}x110+0+0" "$work/before-strip.png"
strip "$out/pages-after.png" "${WIDTH}x110+0+0" "$work/after-strip.png"
changed=$(compare -metric AE "$work/before-strip.png" "$work/after-strip.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt 1000 ] || fail "the tool bars look the same: $changed pixels differ"

xdotool key --clearmodifiers Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1" || fail "Escape left Settings open"
focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
echo "pages: ok, screenshots $out/pages-filter.png $out/pages-large.png"
