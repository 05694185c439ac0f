#!/usr/bin/env bash
# "Edit Board" in the real program on a virtual X server (run under
# xvfb-run): a fresh configuration folder; the Edit menu opens the dialog, a
# FEN typed into its line and Return accept it; the board then stands on that
# position: e2-e4 by clicks reaches the automatically saved game with the FEN.
# Screenshots go to the build folder.
#   edit_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/editboard.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "editboard: $*" >&2
  import -window root "$out/editboard-failed.png" 2>/dev/null || true
  exit 1
}

source "$here/xvfb_common.sh"

fen='4k3/8/8/8/8/8/4P3/4K3 w - - 0 1'

start_program "$program"
wait_main_window
answer_startup_message
focus_main

# The Edit menu is the second of the menu bar; "Edit Board" its eighth entry.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 50)) $((Y + 10)) click 1
sleep 0.5
import -window root "$out/editboard-menu.png"
for _ in 1 2 3 4 5 6 7 8; do xdotool key --clearmodifiers Down; sleep 0.05; done
xdotool key --clearmodifiers Return
editor_shown() { xdotool search --onlyvisible --name '^Edit board$' >/dev/null 2>&1; }
wait_for 20 editor_shown || fail "the Edit menu opened no Edit board dialog"
sleep 1
import -window root "$out/editboard-dialog.png"
dialog=$(xdotool search --onlyvisible --name '^Edit board$' | head -n1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" || true
# The FEN line has the focus; what it holds is replaced.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$fen"
sleep 0.5
import -window root "$out/editboard-typed.png"
xdotool key --clearmodifiers Return
editor_gone() { ! editor_shown; }
wait_for 20 editor_gone || fail "Return did not accept the dialog"

sleep 1
focus_main
import -window root -depth 8 "$work/shot.ppm"
import -window root "$out/editboard-board.png"
read -r e2x e2y e4x e4y < <(python3 "$here/find_board.py" "$work/shot.ppm") || fail "no board in the screenshot"
xdotool mousemove --sync "$e2x" "$e2y" click 1
sleep 0.5
xdotool mousemove --sync "$e4x" "$e4y" click 1

auto=$config/quorvelautogame.pgn
moved() { grep -q "\[FEN \"$fen\"\]" "$auto" 2>/dev/null && grep -Eq '1\. ?e4' "$auto"; }
wait_for 30 moved || fail "the game did not start from the FEN: $(cat "$auto" 2>/dev/null)"
sleep 0.5
import -window root "$out/editboard-moved.png"

focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
echo "editboard: ok, screenshots $out/editboard-*.png"
