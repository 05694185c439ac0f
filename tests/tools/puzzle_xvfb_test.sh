#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run), fresh
# configuration folder: Tools > Puzzle Generator opens the window with the
# input, output and search depths stored by an earlier start; Start runs the
# fixture with the configured Stockfish to the end (the output database then
# holds its puzzle count), photographed into the build folder.
#   puzzle_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/puzzle.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "puzzle: $*" >&2; exit 1; }

source "$here/../window/xvfb_common.sh"

mkdir -p "$config"
cat >"$work/games.pgn" <<'PGN'
[Event "fixture"]
[White "w"]
[Black "b"]
[Result "0-1"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1

PGN
cat >"$config/QuorvelGUI.ini" <<INI
[DbTask]
depthmin=6
depthmax=6
piecemin=3
piecemax=32
concurrency=2
threshold=1
sacrifice=false
skip1st=false

[path]
puzzle\\input=$work/games.pgn
puzzle\\output=$work/puzzles.epd.db3
INI

start_program "$program"
wait_main_window
answer_startup_message
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
focus_main

# Tools is the sixth menu; Puzzle Generator its last entry, one step up from
# the first.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
sleep 0.5
for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Right; sleep 0.2; done
xdotool key --clearmodifiers Up
sleep 0.2
xdotool key --clearmodifiers Return
shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Puzzle Generator$' >/dev/null 2>&1; }
wait_for 20 shown || fail "Tools > Puzzle Generator opened no window"
sleep 1
import -window root "$out/puzzle-window.png"
# The window of that title that is not the main window.
gen=
for id in $(xdotool search --all --onlyvisible --pid "$pid" --name '^Puzzle Generator$'); do
  [ "$id" = "$wid" ] || gen=$id
done
[ -n "$gen" ] || fail "no Puzzle Generator window"

eval "$(xdotool getwindowgeometry --shell "$gen")"
# The purpose box, top left: its first entry, "Good scores".
xdotool mousemove --sync $((X + 130)) $((Y + 31)) click 1
sleep 0.5
xdotool key --clearmodifiers Home
sleep 0.2
xdotool key --clearmodifiers Return
sleep 0.3
# Start, centred at the bottom.
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 18)) click 1
# The end of the run writes the count of its puzzles into the database.
counted() { [ -f "$work/puzzles.epd.db3" ] &&
  [ -n "$(sqlite3 "$work/puzzles.epd.db3" "SELECT Value FROM Info WHERE Name='EPDCount'" 2>/dev/null)" ]; }
wait_for 120 counted || { import -window root "$out/puzzle-done.png"; fail "the run did not end with its count"; }
sleep 0.5
import -window root "$out/puzzle-done.png"
echo "puzzle: $(sqlite3 "$work/puzzles.epd.db3" "SELECT Value FROM Info WHERE Name='EPDCount'") puzzles stored"
grep -q "DbTask" "$config/QuorvelGUI.ini" || fail "no settings written"
grep -q "engineName=" "$config/QuorvelGUI.ini" || fail "the start stored no engine"

xdotool windowactivate --sync "$gen" 2>/dev/null || xdotool windowfocus --sync "$gen" || true
xdotool key --clearmodifiers alt+F4 || true
sleep 1
focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
echo "puzzle: window shown and run, screenshots $out/puzzle-window.png and $out/puzzle-done.png"
