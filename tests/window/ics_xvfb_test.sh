#!/usr/bin/env bash
# The chess-server client in the real program on a virtual X server (run
# under xvfb-run), against the mock chess server: a fresh configuration,
# Connect > Internet Chess Server opens the dock, the address of the mock is
# typed, Connect logs in as a guest, a double-click on the seek answers it,
# the mock starts a game and e2e4 is played on the board by clicks. Three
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
  --after-login 'Rival (1834) seeking 5 2 unrated blitz ("play 12" to respond)' >"$work/mock.out" 2>&1 &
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
