#!/usr/bin/env bash
# The graphics page in the real program on a virtual X server (run under
# xvfb-run), fresh configuration folder: Ctrl+, opens the settings, the
# filter finds "Graphics", its Board tab's white-cell material becomes
# "Dark red" by keyboard, and the board's light squares take that texture.
# Screenshots go to the build folder.
#   graphics_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/graphics.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "graphics: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"

start_program "$program"
wait_main_window
answer_startup_message
# The picture to compare with is taken once the window has settled (its
# layout and docks come a little after it shows, later on a busy machine):
# two shots half a second apart that no longer differ, or the last after 20 s.
still() {
  import -window root "$work/still-a.png"
  sleep 0.5
  import -window root "$work/still-b.png"
  [ "$(compare -metric AE "$work/still-a.png" "$work/still-b.png" null: 2>&1 || true)" = "0" ]
}
sleep 1
wait_for 20 still || true
cp "$work/still-b.png" "$out/graphics-before.png"

xdotool key --clearmodifiers ctrl+comma
settings_shown() { xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1; }
wait_for 20 settings_shown || fail "Ctrl+, opened no Settings dialog"
dialog=$(xdotool search --onlyvisible --name '^Settings$' | head -n1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" || true
sleep 0.5
import -window root "$out/graphics-dialog.png"

# The filter finds the page; it shows since the page in view is not listed.
xdotool type --delay 60 "graphics"
sleep 0.5
import -window root "$out/graphics-page.png"

# The Board tab (third of the page's tabs' row, by its place in the dialog).
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --sync $((X + 316)) $((Y + 68)) click 1
sleep 0.5
import -window root "$out/graphics-board-tab.png"

# The white-cell material: a click opens the combo's list (a window of its
# own), Escape closes it with the combo focused, and three steps down from
# "Light" (17) reach "Dark red" (20).  Each step waits for what it awaits:
# keys sent while the list is still opening go to the list.
windows_shown() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
shown=$(windows_shown)
xdotool mousemove --sync $((X + 347)) $((Y + 233)) click 1
list_open() { [ "$(windows_shown)" -gt "$shown" ]; }
list_closed() { [ "$(windows_shown)" -le "$shown" ]; }
wait_for 10 list_open || fail "the white-cell list did not open"
xdotool key --clearmodifiers Escape
wait_for 10 list_closed || fail "the white-cell list stays open"
xdotool key --clearmodifiers Down Down Down
stored() { grep -q '^cell_white_mat=20' "$config/QuorvelGUI.ini"; }
wait_for 10 stored || fail "white cells not stored: $(grep cell_white_mat "$config/QuorvelGUI.ini")"
sleep 0.3
import -window root "$out/graphics-dark-red.png"

# The dialog closes; what changed on the screen is the board's light squares,
# now in the texture's colours (its mean is about 170, 70, 64; the light
# one's 238, 226, 196).
xdotool key --clearmodifiers Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1" || fail "the dialog stays"
sleep 0.5
shot=$out/graphics-after.png
import -window root "$shot"
mask=$work/changed.png
convert "$out/graphics-before.png" "$shot" -compose difference -composite -colorspace Gray -threshold 8% "$mask"
changed=$(convert "$mask" -format "%[fx:int(mean*w*h)]" info:)
# 32 squares of at least 30 pixels a side.
[ "$changed" -gt 28000 ] || fail "too little of the screen changed: $changed pixels"
mean() { convert "$1" "$mask" -alpha off -compose CopyOpacity -composite -scale 1x1! -format "%[fx:int(255*r)] %[fx:int(255*g)]" info:; }
read -r r0 g0 <<<"$(mean "$out/graphics-before.png")"
read -r r1 g1 <<<"$(mean "$shot")"
[ "$g0" -gt 180 ] || fail "the changed part was not light before: $r0 $g0"
[ "$r1" -gt $((g1 + 50)) ] && [ "$g1" -lt 130 ] || fail "the changed part is not dark red: $r1 $g1"

focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
grep -q '^cell_white_mat=20' "$config/QuorvelGUI.ini" || fail "white cells not kept"
echo "graphics: ok, screenshots $out/graphics-*.png"
