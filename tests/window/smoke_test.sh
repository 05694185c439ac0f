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

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# A process group of its own (job control), so that its engines can be found.
set -m
HOME=$work "$program" -configpath "$config" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
set +m

# The main window: the largest visible window of the program.
window_id() {
  local id best= area=0
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ $((WIDTH * HEIGHT)) -gt $area ]; then area=$((WIDTH * HEIGHT)); best=$id; fi
  done
  echo "$best"
}
has_window() { [ -n "$(window_id)" ]; }
wait_for 60 has_window || fail "no window"
wid=$(window_id)
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true

engines=$config/quorvelengines.json
wait_for 90 grep -q '"Stockfish 15.1"' "$engines" 2>/dev/null || fail "Stockfish not configured"

sleep 1
# A start-up message (no credential store on a bare test machine) is
# answered as a person would: a click on its OK button, bottom right.
for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
  [ "$id" = "$wid" ] && continue
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 40 ] || continue
  xdotool mousemove --sync $((X + WIDTH - 50)) $((Y + HEIGHT - 24)) click 1
done
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true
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
