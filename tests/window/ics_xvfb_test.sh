#!/usr/bin/env bash
# The chess-server client in the real program on a virtual X server (run
# under xvfb-run), against the mock chess server: a fresh configuration,
# Connect > Internet Chess Server opens the dock, the address of the mock is
# typed, Connect logs in as a guest, a double-click on the seek answers it,
# the mock starts a game and e2e4 is played on the board by clicks, a tell
# goes to a handle typed over the recipient box's choice and a challenge to
# one typed in the challenge dialog. Three
# tables filled, the game on a board with clocks and the Log tab with the
# raw text and "> games /s" are photographed into the build folder.
#   ics_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mock=$here/../ics/mockics/mockics.py
work=$(mktemp -d "$out/ics.XXXXXX")
config=$work/config/
mockpid=
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi;
      if [ -n "$mockpid" ]; then kill "$mockpid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "ics: $*" >&2
  import -window root "$out/ics-failed.png" 2>/dev/null || true
  [ -f "$work/mock.log" ] && tail -n 30 "$work/mock.log" >&2
  exit 1
}

source "$here/xvfb_common.sh"

# The mock server: a seek waiting after the login, the opponent moves by Stockfish.
python3 "$mock" --log "$work/mock.log" --games 12 --players 20 \
  --after-lists 'Rival (1834) seeking 5 2 unrated blitz ("play 12" to respond)' >"$work/mock.out" 2>&1 &
mockpid=$!
wait_for 20 grep -q '^PORT ' "$work/mock.out" || fail "the mock server did not start"
port=$(awk '/^PORT/ {print $2}' "$work/mock.out")

start_program "$program"
wait_main_window
answer_startup_message
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
shot() { import -window root "$out/$1"; }

# Connect > Internet Chess Server: Connect is the fifth menu; its dock entries
# follow Local Network.
open_dock() {
  xdotool mousemove --sync $((wx + 211)) $((wy + 10)) click 1
  sleep 0.7
  xdotool key --clearmodifiers Right
  sleep 0.5
  shot ics-menu.png
  xdotool key --clearmodifiers Down Return
  sleep 1.5
}
open_dock
shot ics-dock.png

# Points of the dock as the screenshot at 1600x1000 shows it (window at the
# top left): the Host field, Connect, the Seekings tab and its first row, the
# Players tab and the dock's Log tab.
click_at() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click "${3:-1}"; }
click_at 150 487
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "127.0.0.1:$port"
click_at 1036 488
wait_for 20 grep -q '^> games /s' "$work/mock.log" || fail "no login"
sleep 2
shot ics-games.png
click_at 131 574
sleep 0.7
shot ics-players.png
click_at 211 574
sleep 0.7
shot ics-seeks.png
xdotool mousemove --sync $((wx + 120)) $((wy + 622)) click --repeat 2 --delay 80 1
wait_for 20 grep -q '^> play 12' "$work/mock.log" || fail "the seek was not answered"
sleep 2
shot ics-game.png

# e2e4 by clicks on the board the game came on.
import -window root -depth 8 "$work/shot.ppm"
points=$(python3 "$here/find_board.py" "$work/shot.ppm") || fail "no board in the screenshot"
read -r ax ay bx by < <(python3 - $points <<'PY'
import sys
e2x, e2y, e4x, e4y = map(float, sys.argv[1:5])
print(int(e2x), int(e2y), int(e4x), int(e4y))
PY
)
xdotool mousemove --sync "$ax" "$ay" click 1
sleep 0.4
xdotool mousemove --sync "$bx" "$by" click 1
wait_for 20 grep -q '^> e2e4' "$work/mock.log" || fail "e2e4 did not reach the server"
sleep 3
shot ics-played.png

# A tell to a handle typed over the recipient box's choice goes to that handle.
click_at 170 737
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "Hanna"
click_at 460 737
xdotool type --delay 30 "psst"
xdotool key --clearmodifiers Return
wait_for 20 grep -q '^> tell Hanna psst' "$work/mock.log" || fail "the tell did not go to the handle typed"
sleep 1
shot ics-tell.png

# The challenge dialog: a handle typed over the player box's choice is challenged.
click_at 245 575
sleep 1.5
click_at 700 338
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "Iris"
shot ics-challenge.png
click_at 741 503
wait_for 20 grep -q '^> match Iris unrated 15 0' "$work/mock.log" || fail "the challenge did not go to the handle typed"
click_at 183 485
sleep 0.7
shot ics-log.png
grep -q '^> e2e4' "$work/mock.log" || fail "no move"
echo "ics: done"
