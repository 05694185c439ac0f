#!/usr/bin/env bash
# "New game" in the real program on a virtual X server (run under
# xvfb-run): a fresh configuration folder with Stockfish from the engines
# folder, Ctrl+/ opens "Game setup", Down picks Stockfish for White, Return
# starts the game against a human, Stockfish moves, Ctrl+Q ends the program
# with no engine left. Screenshots go to the build folder.
#   newgame_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/newgame.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "newgame: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"

start_program "$program"
wait_main_window
answer_startup_message

engines=$config/quorvelengines.json
wait_for 90 grep -q '"Stockfish' "$engines" 2>/dev/null || fail "Stockfish not configured"

focus_main

xdotool key --clearmodifiers ctrl+slash
setup_shown() { xdotool search --onlyvisible --name '^Game setup$' >/dev/null 2>&1; }
wait_for 20 setup_shown || fail "Ctrl+/ opened no Game setup dialog"
sleep 1
import -window root "$out/newgame-dialog.png"
dialog=$(xdotool search --onlyvisible --name '^Game setup$' | head -n1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" || true
xdotool key --clearmodifiers Down
sleep 0.3
xdotool key --clearmodifiers Return
setup_gone() { ! setup_shown; }
wait_for 20 setup_gone || fail "Return did not start the game"

# The engines are children of the program (possibly in groups of their own).
engine_running() { pgrep -P "$pid" -f stockfish >/dev/null; }
wait_for 30 engine_running || fail "no Stockfish process for the game"
engine_pids=$(pgrep -P "$pid" -f stockfish || true)
# Stockfish's first move reaches the automatically saved game.
game=$config/quorvelautogame.pgn
moved() { grep -q 'White "Stockfish' "$game" 2>/dev/null && grep -Eq '(^|[ ])1\. ?[a-hNBRQKO]' "$game"; }
wait_for 90 moved || fail "Stockfish made no move: $(cat "$game" 2>/dev/null)"
sleep 0.5
import -window root "$out/newgame-game.png"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q
discard_if_asked

code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid_group=$pid
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
if pgrep -g "$pid_group" >/dev/null; then fail "engine processes left"; fi
for e in $engine_pids; do
  if kill -0 "$e" 2>/dev/null; then fail "Stockfish $e left running"; fi
done
echo "newgame: ok, screenshots $out/newgame-dialog.png $out/newgame-game.png"
