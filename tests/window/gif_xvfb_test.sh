#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run): a fresh
# configuration folder whose settings name only the GIF path; e2-e4 by two
# clicks on the board; File, "Save Game As Animated GIF", Process; PIL reads
# one frame more than the game has plies. Screenshots go to the build folder.
#   gif_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/gif.XXXXXX")
config=$work/config/
gif=$work/game.gif
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "gif: $*" >&2
  import -window root "$out/window-gif-failed.png" 2>/dev/null || true
  exit 1
}

source "$here/xvfb_common.sh"

/usr/bin/python3 -c "import PIL.Image" 2>/dev/null || { echo "gif: PIL missing, skipped"; exit 0; }

mkdir -p "$config"
printf '[path]\ngif=%s\n' "$gif" >"$config/QuorvelGUI.ini"

start_program "$program"
wait_main_window
answer_startup_message

focus_main
sleep 1
import -window root -depth 8 "$work/shot.ppm"
read -r e2x e2y e4x e4y < <(python3 "$here/find_board.py" "$work/shot.ppm") || fail "no board in the screenshot"
xdotool mousemove --sync "$e2x" "$e2y" click 1
sleep 0.5
xdotool mousemove --sync "$e4x" "$e4y" click 1
auto=$config/quorvelautogame.pgn
moved() { grep -Eq '1\. ?e4' "$auto" 2>/dev/null; }
wait_for 30 moved || fail "e2-e4 was not played: $(cat "$auto" 2>/dev/null)"
# An engine's answer, if one plays, has time to come.
sleep 3
import -window root "$out/window-gif-e4.png"

# File is the first menu; from its end upwards: Exit, Custom, Theme,
# Settings, then "Save Game As Animated GIF".
dialog_shown() { xdotool search --onlyvisible --name '^Create Animated GIF from a game$' >/dev/null 2>&1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
focus_main
xdotool mousemove --sync $((X + 18)) $((Y + 10)) click 1
sleep 0.5
for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Up; sleep 0.2; done
import -window root "$out/window-gif-menu.png"
xdotool key --clearmodifiers Return
wait_for 20 dialog_shown || fail "the File menu opened no GIF dialog"
dialog=$(xdotool search --onlyvisible --name '^Create Animated GIF from a game$' | head -n1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" || true
sleep 1
import -window root "$out/window-gif-dialog.png"

# Process is the dialog's default button.
xdotool key --clearmodifiers Return
wait_for 60 test -s "$gif" || fail "no GIF written"
sleep 1
import -window root "$out/window-gif-done.png"

plies=$(python3 - "$auto" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
moves = re.sub(r"\[[^\]]*\]|\{[^}]*\}|\d+\.(\.\.)?|\*|1-0|0-1|1/2-1/2", " ", text).split()
print(len(moves))
PY
)
frames=$(/usr/bin/python3 -c "from PIL import Image; im = Image.open('$gif'); print(im.n_frames, im.info.get('loop'), im.size[1])")
read -r count loop height <<<"$frames"
[ "$count" -eq $((plies + 1)) ] || fail "$count frames for $plies plies"
[ "$loop" = 0 ] || fail "loop $loop"
[ "$height" -eq 720 ] || fail "height $height"

xdotool key --clearmodifiers Escape
wait_for 20 bash -c "! xdotool search --onlyvisible --name '^Create Animated GIF from a game\$' >/dev/null 2>&1" ||
  fail "the dialog stays"
focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
echo "gif: ok, $count frames for $plies plies; screenshots in $out"
