#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run), started on a
# configuration whose settings choose French and the dark look: the window
# comes up with the dark palette and its first menu opened for the screenshot,
# the stored language stays French, and Ctrl+Q ends it.
#   theme_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/theme.XXXXXX")
config=$work/config/
shot=$out/window-dark-french.png
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "theme: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"

[ -f "$(dirname "$program")/languages/qvg_fr.qm" ] || fail "no French translation beside the program"

mkdir -p "$config"
cat >"$config/QuorvelGUI.ini" <<'INI'
[General]
count=5
language=fr

[theme-gen]
dark=true
INI

start_program "$program"
wait_main_window
answer_startup_message

eval "$(xdotool getwindowgeometry --shell "$wid")"
# The first menu of the bar, opened so that its French entries show.
xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1

# The dark palette: most of the open menu is dark (on the light platform
# palette hardly any pixel there is).
dark_share() { convert "$shot" -crop "$1" +repage -colorspace Gray -threshold 35% -format "%[fx:int(100*(1-mean))]" info:; }
# The menu shows some time after the click on a busy machine: the shot is
# taken again until it is there.
menu=0
menu_dark() {
  import -window root "$shot" || return 1
  menu=$(dark_share "150x150+${X}+$((Y + 30))")
  [ "$menu" -ge 60 ]
}
wait_for 30 menu_dark || fail "open menu not dark: $menu% dark pixels"

xdotool key --clearmodifiers Escape
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
grep -q '^language=fr' "$config/QuorvelGUI.ini" || fail "language not kept: $(grep language "$config/QuorvelGUI.ini")"
grep -q '^dark=true' "$config/QuorvelGUI.ini" || fail "dark look not kept"
echo "theme: ok, screenshot $shot"
