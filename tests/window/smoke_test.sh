#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run): a fresh
# configuration folder, Stockfish configured from the engines folder, the
# move e2-e4 made by two clicks on the board found in a screenshot, the game
# saved, Ctrl+Q ending the program with exit code 0 and no engine left.
#   smoke_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/smoke.XXXXXX")
config=$work/config/
shot=$out/window-smoke.png
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "smoke: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"

start_program "$program"
wait_main_window
answer_startup_message

engines=$config/quorvelengines.json
wait_for 90 grep -q '"Stockfish 15.1"' "$engines" 2>/dev/null || fail "Stockfish not configured"

focus_main
sleep 1
import -window root "$shot"
import -window root -depth 8 "$work/shot.ppm"
read -r e2x e2y e4x e4y < <(python3 "$here/find_board.py" "$work/shot.ppm") || fail "no board in the screenshot"

xdotool mousemove --sync "$e2x" "$e2y" click 1
sleep 0.5
xdotool mousemove --sync "$e4x" "$e4y" click 1
sleep 1
import -window root "$shot"

game=$config/quorvelautogame.pgn
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q

code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid_group=$pid
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
if pgrep -g "$pid_group" >/dev/null; then fail "engine processes left"; fi
grep -Eq "1\. ?e4" "$game" 2>/dev/null || fail "no 1. e4 in the saved game: $(cat "$game" 2>/dev/null)"
echo "smoke: ok, screenshot $shot"
